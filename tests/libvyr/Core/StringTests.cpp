/*
 * Checks the string class and its free helper functions: ownership of text, borrowing, hashing,
 * trimming and path editing. Null text and empty text are distinct states throughout, and many
 * cases exist to pin down which one comes out. Borrowed text is used in place until the first
 * change, which switches the string to a buffer of its own. The larger tests loop over tables of
 * cases and stream the input into the failure message, so a failing row can be identified.
 */
#include "Core/Vyr_String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Maps unset text to a visible marker, because building a std::string from a null pointer is
// undefined and an empty result would hide the difference.
std::string Value(const Vyr::String& s)
{
	return s.GetString() != nullptr ? s.GetString() : "<null>";
}

TEST(StringTest, ConstructorsCopyTheirText)
{
	char text[] = "hello";
	Vyr::String s(nullptr, text);
	// Changing the source afterwards would show through if the constructor had kept the pointer.
	text[0] = 'j';
	EXPECT_EQ(Value(s), "hello");
	EXPECT_EQ(Vyr::String().GetString(), nullptr);
	EXPECT_TRUE(Vyr::String(static_cast<const char*>(nullptr)).IsEmpty());
	EXPECT_EQ(Value(Vyr::String("x")), "x");
}

TEST(StringTest, BorrowedTextStandsInUntilModified)
{
	char text[] = "base";
	Vyr::String s("owned");
	s.Borrow(text);
	EXPECT_TRUE(s.IsBorrowed());
	EXPECT_EQ(s.GetString(), text);

	// Modifying takes a private copy first: the borrowed text is never written.
	s.Append("/x");
	EXPECT_FALSE(s.IsBorrowed());
	EXPECT_EQ(Value(s), "base/x");
	EXPECT_STREQ(text, "base");

	s.Borrow(text);
	s.Set("new");
	EXPECT_FALSE(s.IsBorrowed());
	EXPECT_EQ(Value(s), "new");

	// Copies of a borrowing string own their text.
	s.Borrow(text);
	Vyr::String copy(s);
	EXPECT_FALSE(copy.IsBorrowed());
	EXPECT_NE(copy.GetString(), text);
	EXPECT_EQ(Value(copy), "base");
}

TEST(StringTest, SetFromItsOwnBufferIsSafe)
{
	Vyr::String s("abcdef");
	// The source lies inside the string's own buffer, so its characters must be taken before that
	// buffer is released or overwritten. Skipping 2 characters of "abcdef" leaves "cdef".
	s.Set(s.GetString() + 2);
	EXPECT_EQ(Value(s), "cdef");
	s.Set(s.GetString());
	EXPECT_EQ(Value(s), "cdef");
	s.Set(nullptr);
	EXPECT_EQ(s.GetString(), nullptr);
	// Appending to unset text starts a new text; appending null, below, changes nothing.
	s.Append("z");
	EXPECT_EQ(Value(s), "z");
	s.Append(nullptr);
	EXPECT_EQ(Value(s), "z");
}

TEST(StringTest, Reserve)
{
	Vyr::String s("old");
	char* buffer = s.Reserve(3);
	// Reserve counts characters without the terminator: 3 were asked for, and 4 bytes are written
	// including the final zero.
	std::memcpy(buffer, "new", 4);
	EXPECT_EQ(Value(s), "new");
}

TEST(StringTest, Fnv1Hashes)
{
	struct Case
	{
		const char* text;
		uint32_t hash32;
		uint64_t hash64;
	};
	// Null and empty text both give the untouched starting value. FNV-1 multiplies before it XORs
	// each byte, and the reverse order would give different hashes for the other rows.
	for (Case c : {Case{"", 0x811c9dc5u, 0xcbf29ce484222325ull}, Case{nullptr, 0x811c9dc5u, 0xcbf29ce484222325ull},
			 Case{"a", 0x050c5d7eu, 0xaf63bd4c8601b7beull}, Case{"abc", 0x439c2f4bu, 0xd8dcca186bafadcbull}})
	{
		Vyr::String s(c.text);
		EXPECT_EQ(s.GetHash32(), c.hash32) << (c.text ? c.text : "null");
		EXPECT_EQ(s.GetHash64(), c.hash64) << (c.text ? c.text : "null");
	}
}

TEST(StringTest, HighBytesHashSignExtended)
{
	// A byte of 0xe9 XORs 0xffffffe9 into the 32-bit hash.
	uint32_t expected32 = (0x811c9dc5u * 16777619u) ^ 0xffffffe9u;
	// As a signed char, 0xe9 is -23, so widening it to 64 bits fills all the upper bytes with
	// ones.
	uint64_t expected64 = (0xcbf29ce484222325ull * 0x100000001b3ull) ^ 0xffffffffffffffe9ull;
	EXPECT_EQ(Vyr::String("\xe9").GetHash32(), expected32);
	EXPECT_EQ(Vyr::String("\xe9").GetHash64(), expected64);
}

TEST(StringTest, Trim)
{
	struct Case
	{
		const char* text;
		const char* set;
		const char* trimmed;
		const char* start;
		const char* end;
	};
	// The second field is a set of characters, not a substring: "+-" strips both signs in whatever
	// order they occur. Text made up wholly of such characters becomes empty rather than null, and
	// an empty or null set trims nothing.
	for (Case c : {Case{"  a b  ", " ", "a b", "a b  ", "  a b"}, Case{"xxx", "x", "", "", ""},
			 Case{"abc", "", "abc", "abc", "abc"}, Case{"abc", nullptr, "abc", "abc", "abc"},
			 Case{"-+a+-", "+-", "a", "a+-", "-+a"}})
	{
		Vyr::String both(c.text), start(c.text), end(c.text);
		both.Trim(c.set);
		start.TrimStart(c.set);
		end.TrimEnd(c.set);
		EXPECT_EQ(Value(both), c.trimmed) << c.text;
		EXPECT_EQ(Value(start), c.start) << c.text;
		EXPECT_EQ(Value(end), c.end) << c.text;
	}
	Vyr::String unset;
	unset.Trim(" ");
	EXPECT_EQ(unset.GetString(), nullptr);
}

TEST(StringTest, AppendPathComponent)
{
	struct Case
	{
		const char* base;
		const char* component;
		const char* joined;
	};
	// The join puts one separator where neither side has one and drops one where both do, but it
	// does not normalise further: "dir//" with "//file" still keeps two. An empty base gets no
	// leading separator, an empty component leaves a trailing one, and a null component leaves the
	// base alone.
	for (Case c : {Case{"dir", "file", "dir/file"}, Case{"dir/", "/file", "dir/file"}, Case{"dir//", "//file", "dir//file"},
			 Case{"dir/", "file", "dir/file"}, Case{"dir", "/file", "dir/file"}, Case{"", "file", "file"},
			 Case{nullptr, "file", "file"}, Case{"dir", "", "dir/"}, Case{"dir/", "", "dir/"},
			 Case{"/", "/abs", "/abs"}, Case{"dir", nullptr, "dir"}})
	{
		Vyr::String s(c.base);
		s.AppendPathComponent(c.component);
		EXPECT_EQ(Value(s), c.joined) << (c.base ? c.base : "null") << " + " << (c.component ? c.component : "null");
	}
	Vyr::String empty("");
	empty.AppendPathSeparator();
	EXPECT_EQ(Value(empty), "");
}

TEST(StringTest, RemoveAndGetLastPathComponent)
{
	struct Case
	{
		const char* path;
		const char* removed;
		const char* last;
	};
	// Trailing separators are ignored, so "a/b/c//" behaves like "a/b/c". Without any separator
	// nothing is removed and the whole text counts as the last component; a bare "/" has no last
	// component at all.
	for (Case c : {Case{"a/b/c", "a/b", "c"}, Case{"a/b/c//", "a/b", "c"}, Case{"/abc", "", "abc"},
			 Case{"abc", "abc", "abc"}, Case{"/", "", nullptr}, Case{"", "", nullptr}})
	{
		Vyr::String removed(c.path);
		removed.RemoveLastPathComponent();
		EXPECT_EQ(Value(removed), c.removed) << c.path;

		// A fresh string, since the first one has already lost its last component.
		Vyr::String last(c.path);
		const char* component = last.GetLastPathComponent();
		EXPECT_EQ(component != nullptr ? std::string(component) : "<null>", c.last ? c.last : "<null>") << c.path;
	}
}

TEST(StringTest, PathOperationsOnBorrowedText)
{
	// Writing to a string literal is undefined behaviour, so cutting the path has to happen in a
	// private copy.
	const char* text = "a/b/";
	Vyr::String s;
	s.Borrow(text);
	s.RemoveLastPathComponent();
	EXPECT_EQ(Value(s), "a");
	EXPECT_STREQ(text, "a/b/");
}

TEST(StringFunctionsTest, NullTolerantComparisons)
{
	// Null sorts before any text and equals only null.
	EXPECT_EQ(Vyr_StringCompare(nullptr, nullptr), 0);
	EXPECT_EQ(Vyr_StringCompare("a", nullptr), 1);
	EXPECT_EQ(Vyr_StringCompare(nullptr, "a"), -1);
	EXPECT_LT(Vyr_StringCompare("a", "b"), 0);
	EXPECT_EQ(Vyr_StringCompareNoCase("ABC", "abc"), 0);
	EXPECT_EQ(Vyr_StringCompareNoCase(nullptr, "a"), -1);

	EXPECT_TRUE(Vyr_StringStartsWith("image.png", "image"));
	EXPECT_FALSE(Vyr_StringStartsWith("im", "image"));
	// Null text does not match even the empty prefix, and a null suffix, below, matches nothing
	// either.
	EXPECT_FALSE(Vyr_StringStartsWith(nullptr, ""));
	EXPECT_TRUE(Vyr_StringEndsWith("image.png", ".png"));
	EXPECT_FALSE(Vyr_StringEndsWith("image.png", ".PNG"));
	EXPECT_TRUE(Vyr_StringEndsWithNoCase("image.png", ".PNG"));
	EXPECT_FALSE(Vyr_StringEndsWith("png", "image.png"));
	EXPECT_FALSE(Vyr_StringEndsWithNoCase("png", nullptr));
	EXPECT_TRUE(Vyr_StringIsEmpty(nullptr));
	EXPECT_TRUE(Vyr_StringIsEmpty(""));
	EXPECT_FALSE(Vyr_StringIsEmpty(" "));
}

} // namespace
