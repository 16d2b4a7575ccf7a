// Vyr_NewBase64Encode and Vyr_NewBase64Decode.

#include "Core/Vyr_Base64.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Copies the result into a string and frees the buffer, which the caller owns. The reported length
// leaves out the terminator, so text[length] must be the NUL.
std::string Encode(const std::string& bytes, bool separateLines)
{
	size_t length = 0;
	char* text = Vyr_NewBase64Encode(bytes.data(), bytes.size(), separateLines, &length);
	std::string result(text, length);
	EXPECT_EQ('\0', text[length]);
	std::free(text);
	return result;
}

// The length is separate from the text so that a test can decode a prefix, or pass size_t(-1) for
// text that ends at its NUL.
std::string Decode(const std::string& text, size_t length)
{
	size_t out = 0;
	void* bytes = Vyr_NewBase64Decode(text.c_str(), length, &out);
	std::string result(static_cast<char*>(bytes), out);
	std::free(bytes);
	return result;
}

TEST(Base64, StandardVectors)
{
	const std::pair<const char*, const char*> vectors[] = {
		{"", ""},
		{"f", "Zg=="},
		{"fo", "Zm8="},
		{"foo", "Zm9v"},
		{"foob", "Zm9vYg=="},
		{"fooba", "Zm9vYmE="},
		{"foobar", "Zm9vYmFy"},
		{"\xff\xfe\x00", "//4A"},
	};
	for (const auto& [bytes, text] : vectors)
	{
		// The last vector contains a NUL, where strlen would stop at 2 bytes, so its length of 3
		// is given by hand.
		std::string plain(bytes, std::string(text) == "//4A" ? 3 : std::strlen(bytes));
		EXPECT_EQ(text, Encode(plain, false)) << text;
		EXPECT_EQ(plain, Decode(text, std::string(text).size())) << text;
		EXPECT_EQ(plain, Decode(text, size_t(-1))) << text;
	}
}

// A line holds 64 characters, made from 48 bytes. The 49th byte adds a break and one group of
// four: 64 + 2 + 4 = 70.
TEST(Base64, LineBreaksOnlyBetweenLines)
{
	EXPECT_EQ(std::string::npos, Encode(std::string(48, 'a'), true).find('\r'));
	EXPECT_EQ(64u, Encode(std::string(48, 'a'), true).size());
	std::string two = Encode(std::string(49, 'a'), true);
	EXPECT_EQ(64u, two.find("\r\n"));
	EXPECT_EQ(64u + 2 + 4, two.size());
	EXPECT_EQ(std::string(49, 'a'), Decode(two, two.size()));
	EXPECT_EQ(std::string::npos, Encode(std::string(96, 'a'), true).find('\r', 67));
}

TEST(Base64, DecodingSkipsBytesOutsideTheAlphabet)
{
	EXPECT_EQ("foob", Decode("Zm9v\r\nYg==", size_t(-1)));
	// The literal is split because \xff9 would be read as a single escape.
	EXPECT_EQ("foo", Decode("Zm\x80\xff"
							"9v",
						 size_t(-1)));
	// A lone trailing character carries 6 bits, too few for a byte, and is dropped.
	EXPECT_EQ("foo", Decode("Zm9vY", size_t(-1)));
	EXPECT_EQ("fo", Decode("Zm9vYmFy", 4).substr(0, 2));
	EXPECT_EQ("", Decode("====", size_t(-1)));
	EXPECT_EQ(nullptr, Vyr_NewBase64Decode(nullptr, 0, nullptr));
	EXPECT_EQ(nullptr, Vyr_NewBase64Encode(nullptr, 3, false, nullptr));
}

} // namespace
