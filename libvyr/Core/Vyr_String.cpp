/*
 * Implements a string whose value is either its own allocated buffer or a text it merely points
 * to, along with path editing and free functions for hashing and comparing C strings. Reading goes
 * through GetString, which prefers the borrowed text. Editing first calls MakeOwned, then builds a
 * new buffer and installs it with ReplaceBuffer, which frees the old one. A buffer must always be
 * freed through the allocator that made it, so the two travel together.
 */
#include "Core/Vyr_String.h"

#include <cstring>
#include <strings.h>
#include <utility>

namespace
{

char* CopyText(Vyr_Allocator* allocator, const char* text, size_t length)
{
	char* copy = static_cast<char*>(Vyr_Malloc(allocator, length + 1));
	std::memcpy(copy, text, length);
	copy[length] = '\0';
	return copy;
}

char* CopyText(Vyr_Allocator* allocator, const char* text)
{
	return text != nullptr ? CopyText(allocator, text, std::strlen(text)) : nullptr;
}

// strchr also finds the terminator of the set, so NUL is excluded here; otherwise TrimStart would
// walk past the end of a text made up entirely of set characters.
bool InSet(const char* set, char c)
{
	return c != '\0' && std::strchr(set, c) != nullptr;
}

} // namespace

namespace Vyr
{

const char String::kPathSeparators[] = "/";

String::String() :
	String(nullptr, nullptr)
{
}

String::String(Vyr_Allocator* allocator) :
	String(allocator, nullptr)
{
}

String::String(const char* text) :
	String(nullptr, text)
{
}

String::String(Vyr_Allocator* allocator, const char* text) :
	fBuffer(CopyText(allocator, text)),
	fBorrowed(nullptr),
	fAllocator(allocator),
	fSeparators(kPathSeparators)
{
}

String::~String()
{
	Vyr_Free(fAllocator, fBuffer);
}

// Copying through GetString turns a borrowed value into an owned one; the new string uses the
// source's allocator.
String::String(const String& other) :
	String(other.fAllocator, other.GetString())
{
}

String& String::operator=(const String& other)
{
	if (this != &other)
	{
		Set(other.GetString());
	}
	return *this;
}

// The source keeps its allocator but loses both pointers, so it reads as unset and its destructor
// does not free the moved buffer.
String::String(String&& other) noexcept
	:
	fBuffer(std::exchange(other.fBuffer, nullptr)),
	fBorrowed(std::exchange(other.fBorrowed, nullptr)),
	fAllocator(other.fAllocator),
	fSeparators(other.fSeparators)
{
}

String& String::operator=(String&& other) noexcept
{
	if (this != &other)
	{
		// The old buffer is freed before fAllocator is overwritten, because it belongs to the old
		// allocator.
		Vyr_Free(fAllocator, fBuffer);
		fBuffer = std::exchange(other.fBuffer, nullptr);
		fBorrowed = std::exchange(other.fBorrowed, nullptr);
		fAllocator = other.fAllocator;
	}
	return *this;
}

bool String::IsEmpty() const
{
	const char* value = GetString();
	return value == nullptr || value[0] == '\0';
}

size_t String::GetLength() const
{
	const char* value = GetString();
	return value != nullptr ? std::strlen(value) : 0;
}

void String::ReplaceBuffer(char* buffer)
{
	if (buffer != fBuffer)
	{
		Vyr_Free(fAllocator, fBuffer);
		fBuffer = buffer;
	}
}

void String::MakeOwned()
{
	if (fBorrowed != nullptr)
	{
		// When the borrowed text is the string's own buffer, the value is already owned and only
		// the borrow has to be dropped.
		if (fBorrowed != fBuffer)
		{
			ReplaceBuffer(CopyText(fAllocator, fBorrowed));
		}
		fBorrowed = nullptr;
	}
}

void String::Set(const char* text)
{
	fBorrowed = nullptr;
	// Setting the string to its own buffer keeps that buffer and just ends any borrowing.
	if (text != fBuffer)
	{
		// text may point into the buffer it replaces, so copy before freeing.
		ReplaceBuffer(CopyText(fAllocator, text));
	}
}

void String::Borrow(const char* text)
{
	// The owned buffer stays allocated underneath, so borrowing null later brings its earlier
	// value back.
	fBorrowed = text;
}

void String::Append(const char* text)
{
	if (text == nullptr)
	{
		return;
	}
	MakeOwned();
	size_t oldLength = fBuffer != nullptr ? std::strlen(fBuffer) : 0;
	size_t addLength = std::strlen(text);
	char* joined = static_cast<char*>(Vyr_Malloc(fAllocator, oldLength + addLength + 1));
	// A string without a buffer has length 0, so this test also keeps a null source out of memcpy.
	if (oldLength > 0)
	{
		std::memcpy(joined, fBuffer, oldLength);
	}
	// The extra byte copies the terminator. The old buffer is freed only afterwards, so an owned
	// string can append its own text: "ab" becomes "abab".
	std::memcpy(joined + oldLength, text, addLength + 1);
	ReplaceBuffer(joined);
}

char* String::Reserve(size_t n)
{
	fBorrowed = nullptr;
	// The previous contents are lost, not carried over. The caller must write a terminator before
	// the value is read, since the length is found with strlen.
	ReplaceBuffer(static_cast<char*>(Vyr_Malloc(fAllocator, n + 1)));
	return fBuffer;
}

uint32_t String::GetHash32() const
{
	return Vyr_StringHash32(GetString());
}

uint64_t String::GetHash64() const
{
	return Vyr_StringHash64(GetString());
}

void String::Trim(const char* set)
{
	TrimStart(set);
	TrimEnd(set);
}

void String::TrimStart(const char* set)
{
	if (set == nullptr || set[0] == '\0' || GetString() == nullptr)
	{
		return;
	}
	MakeOwned();
	size_t start = 0;
	// With set " " and value "  ab", start stops at 2 and the copy holds "ab".
	while (InSet(set, fBuffer[start]))
	{
		++start;
	}
	if (start > 0)
	{
		ReplaceBuffer(CopyText(fAllocator, fBuffer + start));
	}
}

void String::TrimEnd(const char* set)
{
	if (set == nullptr || set[0] == '\0' || GetString() == nullptr)
	{
		return;
	}
	MakeOwned();
	size_t length = std::strlen(fBuffer);
	size_t end = length;
	// A text made only of set characters shrinks to "", not to null.
	while (end > 0 && InSet(set, fBuffer[end - 1]))
	{
		--end;
	}
	if (end < length)
	{
		ReplaceBuffer(CopyText(fAllocator, fBuffer, end));
	}
}

bool String::IsSeparator(char c) const
{
	return InSet(fSeparators, c);
}

// Joins with one separator at the seam: "a" and "b" give "a/b", "a/" and "b" need nothing added,
// and "a/" and "/b" first lose the trailing one. An empty string simply takes the component, so no
// leading separator appears.
void String::AppendPathComponent(const char* component)
{
	if (component == nullptr)
	{
		return;
	}
	if (IsEmpty())
	{
		Set(component);
		return;
	}
	const char* value = GetString();
	bool lastIsSeparator = IsSeparator(value[std::strlen(value) - 1]);
	bool firstIsSeparator = IsSeparator(component[0]);
	if (!lastIsSeparator && !firstIsSeparator)
	{
		const char separator[2] = {fSeparators[0], '\0'};
		Append(separator);
	}
	else if (lastIsSeparator && firstIsSeparator)
	{
		TrimTrailingSeparators();
	}
	Append(component);
}

void String::AppendPathSeparator()
{
	// The empty component does not start with a separator, so "a" becomes "a/" while "a/" stays as
	// it is. An empty string stays empty.
	AppendPathComponent("");
}

void String::TrimTrailingSeparators()
{
	TrimEnd(fSeparators);
}

// Cuts at the last separator and drops it too: "a/b/" is trimmed to "a/b" and then becomes "a". A
// single component such as "a" is left unchanged.
void String::RemoveLastPathComponent()
{
	TrimTrailingSeparators();
	if (IsEmpty())
	{
		return;
	}
	MakeOwned();
	for (size_t i = std::strlen(fBuffer); i > 0; --i)
	{
		if (IsSeparator(fBuffer[i - 1]))
		{
			ReplaceBuffer(CopyText(fAllocator, fBuffer, i - 1));
			return;
		}
	}
}

// Modifies the string: trimming makes a borrowed text owned, so the result points into this
// string's buffer and lasts only until that buffer is replaced. "a/b/" returns "b", and "/" trims
// to nothing and returns null.
const char* String::GetLastPathComponent()
{
	TrimTrailingSeparators();
	if (IsEmpty())
	{
		return nullptr;
	}
	const char* value = GetString();
	for (size_t i = std::strlen(value); i > 0; --i)
	{
		if (IsSeparator(value[i - 1]))
		{
			return value + i;
		}
	}
	return value;
}

} // namespace Vyr

uint32_t Vyr_StringHash32(const char* text)
{
	uint32_t hash = 0x811c9dc5u;
	if (text != nullptr)
	{
		for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p)
		{
			// Sign extension matters for bytes from 0x80 up: 0x80 is XORed as 0xffffff80 and so
			// flips the upper bits too. Reading bytes as unsigned would change the hashes of
			// non-ASCII text.
			hash = (hash * 16777619u) ^ static_cast<uint32_t>(static_cast<int32_t>(*p));
		}
	}
	return hash;
}

uint64_t Vyr_StringHash64(const char* text)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	if (text != nullptr)
	{
		for (const signed char* p = reinterpret_cast<const signed char*>(text); *p != 0; ++p)
		{
			hash = (hash * 0x100000001b3ull) ^ static_cast<uint64_t>(static_cast<int64_t>(*p));
		}
	}
	return hash;
}

int Vyr_StringCompare(const char* a, const char* b)
{
	if (a != nullptr && b != nullptr)
	{
		return std::strcmp(a, b);
	}
	// Null sorts before every text, even "".
	return a != nullptr ? 1 : (b != nullptr ? -1 : 0);
}

int Vyr_StringCompareNoCase(const char* a, const char* b)
{
	if (a != nullptr && b != nullptr)
	{
		return strcasecmp(a, b);
	}
	return a != nullptr ? 1 : (b != nullptr ? -1 : 0);
}

bool Vyr_StringStartsWith(const char* text, const char* prefix)
{
	// A text shorter than the prefix differs at its terminator, and an empty prefix matches any
	// non-null text.
	return text != nullptr && prefix != nullptr && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool Vyr_StringEndsWith(const char* text, const char* suffix)
{
	if (text == nullptr || suffix == nullptr)
	{
		return false;
	}
	size_t length = std::strlen(text);
	size_t suffixLength = std::strlen(suffix);
	// The length test comes first so that the pointer never starts before text; for "cab" and "ab"
	// the comparison starts at offset 1.
	return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

bool Vyr_StringEndsWithNoCase(const char* text, const char* suffix)
{
	if (text == nullptr || suffix == nullptr)
	{
		return false;
	}
	size_t length = std::strlen(text);
	size_t suffixLength = std::strlen(suffix);
	return length >= suffixLength && strcasecmp(text + length - suffixLength, suffix) == 0;
}

bool Vyr_StringIsEmpty(const char* text)
{
	return text == nullptr || text[0] == '\0';
}
