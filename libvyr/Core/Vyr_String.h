// Vyr::String: the engine string. It owns a NUL-terminated buffer or stands in for a
// borrowed text; it hashes with FNV-1 and joins and splits paths at "/".
#pragma once

#include "Core/Vyr_Allocator.h"

#include <cstddef>
#include <cstdint>

namespace Vyr
{

class String
{
public:
	static const char kPathSeparators[]; // "/"

	String();
	explicit String(Vyr_Allocator* allocator);
	String(Vyr_Allocator* allocator, const char* text);
	explicit String(const char* text);
	~String();

	// Copies hold their own buffer, even when the source borrows.
	String(const String& other);
	String& operator=(const String& other);
	String(String&& other) noexcept;
	String& operator=(String&& other) noexcept;

	// The value: the borrowed text when set, else the buffer; null when never set.
	const char* GetString() const { return fBorrowed != nullptr ? fBorrowed : fBuffer; }
	bool IsEmpty() const;
	size_t GetLength() const;
	Vyr_Allocator* GetAllocator() const { return fAllocator; }
	bool IsBorrowed() const { return fBorrowed != nullptr; }

	// Stores a copy of text (null leaves the string unset) and drops any borrowed text.
	void Set(const char* text);
	// Makes text the value without copying; the caller keeps it alive while it is borrowed.
	void Borrow(const char* text);
	void Append(const char* text);
	// Drops the value and returns an uninitialised owned buffer of n + 1 bytes to fill.
	char* Reserve(size_t n);

	uint32_t GetHash32() const;
	uint64_t GetHash64() const;

	void Trim(const char* set);
	void TrimStart(const char* set);
	void TrimEnd(const char* set);

	void AppendPathComponent(const char* component);
	void RemoveLastPathComponent();
	void AppendPathSeparator();
	void TrimTrailingSeparators();
	// The text after the last separator (trailing separators trimmed first); null when empty.
	const char* GetLastPathComponent();

private:
	void MakeOwned();
	void ReplaceBuffer(char* buffer);
	bool IsSeparator(char c) const;

	char* fBuffer;
	const char* fBorrowed;
	Vyr_Allocator* fAllocator;
	const char* fSeparators;
};

} // namespace Vyr

// FNV-1 (multiply, then XOR of each byte taken as a sign-extended char); null hashes as "".
uint32_t Vyr_StringHash32(const char* text);
uint64_t Vyr_StringHash64(const char* text);

// Comparisons that accept null: both null 0, only a given 1, only b given -1.
int Vyr_StringCompare(const char* a, const char* b);
int Vyr_StringCompareNoCase(const char* a, const char* b);
bool Vyr_StringStartsWith(const char* text, const char* prefix);
bool Vyr_StringEndsWith(const char* text, const char* suffix);
bool Vyr_StringEndsWithNoCase(const char* text, const char* suffix);
bool Vyr_StringIsEmpty(const char* text);
