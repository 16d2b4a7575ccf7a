/*
 * Checks the archive format from both sides: the exact bytes Serialize writes, and what lookup,
 * extraction, the low-level reader and the Lua loaders make of whole, cut and altered files. Many
 * tests start from the hand-built GoldenArchive(), overwrite single words at named offsets, write
 * the result to the fixture's folder and open it from there. The Lua fixture adds a packed archive
 * of three scripts and a Lua state. A change of the layout has to be made in the writer, the
 * golden bytes and the offsets together.
 */
#include "Archive/Vyr_Archive.h"
#include "Archive/Vyr_ArchiveReader.h"
#include "Core/Vyr_File.h"
#include "Lua/Vyr_Lua.h"
#include "support/TemporaryFolder.h"

#include "lualib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes in place, lowest byte first whatever the host's byte order: 40 becomes 28
// 00 00 00 in hex. The bytes must already exist, as the vector is not grown here.
void PutWord(Bytes& bytes, size_t offset, uint32_t value)
{
	for (int i = 0; i < 4; ++i)
	{
		bytes[offset + i] = uint8_t(value >> (8 * i));
	}
}

void AppendWord(Bytes& bytes, uint32_t value)
{
	bytes.resize(bytes.size() + 4);
	PutWord(bytes, bytes.size() - 4, value);
}

// Adds exactly padTo bytes: the text, then zeros. padTo must not be less than the text's length,
// or the resize cuts off the end of the text.
void AppendText(Bytes& bytes, const std::string& text, size_t padTo)
{
	bytes.insert(bytes.end(), text.begin(), text.end());
	bytes.resize(bytes.size() + (padTo - text.size()), 0);
}

// "abc" holding "hello" and "name" holding "wxyz", exactly as the writer lays them out.
Bytes GoldenArchive()
{
	// The 96 bytes are a 12 byte start (mark, table tag, table length), the 40 byte table, records
	// of 20 and 16 bytes and an 8 byte closing pair.
	Bytes b;
	AppendText(b, "axv\x01", 4);
	AppendWord(b, 1); // table of contents
	AppendWord(b, 40); // 4 + (0 + 16) + (4 + 16)
	AppendWord(b, 2);
	AppendWord(b, 1);
	AppendWord(b, 52); // 12 + 40
	AppendWord(b, 3);
	AppendText(b, "abc", 4); // NUL, no padding
	AppendWord(b, 1);
	AppendWord(b, 72); // 52 + 12 + 8
	AppendWord(b, 4);
	AppendText(b, "name", 8); // NUL and three zero bytes
	AppendWord(b, 2);
	AppendWord(b, 12); // 8 padded bytes + the size word
	// This is the true length, while the record's length word counts the padded payload; a reader
	// needs it to leave out the three zeros.
	AppendWord(b, 5);
	AppendText(b, "hello", 8);
	AppendWord(b, 2);
	AppendWord(b, 8);
	AppendWord(b, 4);
	AppendText(b, "wxyz", 4);
	AppendWord(b, 0xFFFFFFFF);
	AppendWord(b, 0);
	return b;
}

// Offsets of words inside GoldenArchive().
constexpr size_t kTableLengthOffset = 8;
constexpr size_t kCountOffset = 12;
// An entry is a tag word, the data offset, the name length and the padded name. The entries start
// at 16 and 32, which gives 20 and 24 here and 36 and 40 for the second.
constexpr size_t kFirstDataOffset = 20;
constexpr size_t kFirstNameLengthOffset = 24;
constexpr size_t kSecondDataOffset = 36;
constexpr size_t kSecondNameLengthOffset = 40;
// A record has its tag first, its length four bytes on and its payload size eight bytes on. The
// records start at 52 and 72, so the sizes are at 60 and 80.
constexpr size_t kFirstRecordTagOffset = 52;
constexpr size_t kFirstRecordSizeOffset = 60;
constexpr size_t kSecondRecordSizeOffset = 80;

class ArchiveTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		fAllocator = Vyr_AllocatorCreate();
	}

	void TearDown() override
	{
		// The archives are locals of the test bodies, so they are gone before the allocator they
		// were given is destroyed.
		Vyr_AllocatorDestroy(fAllocator);
	}

	std::string PathFor(const std::string& name) const { return fFolder.PathFor(name); }

	// Replaces a file of the same name, so a loop can write case after case to one path. The
	// stream closes on return, which lets the caller open the file at once. A subfolder in the
	// name must already exist.
	std::string WriteFile(const std::string& name, const Bytes& bytes) const
	{
		const std::string path = PathFor(name);
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
		return path;
	}

	std::string WriteFile(const std::string& name, const std::string& text) const
	{
		return WriteFile(name, Bytes(text.begin(), text.end()));
	}

	static Bytes ReadFile(const std::string& path)
	{
		std::ifstream in(path, std::ios::binary);
		return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}

	// The payload of name, or "<not found>" / "<corrupted>".
	static std::string Lookup(const Vyr::Archive& archive, const char* name)
	{
		// Both are read only when Find reports kFound. The payload is copied, so the result does
		// not depend on the archive staying open.
		const uint8_t* data = nullptr;
		uint32_t size = 0;
		switch (archive.Find(name, data, size))
		{
		case Vyr::Archive::kFound:
			return std::string(reinterpret_cast<const char*>(data), size);
		case Vyr::Archive::kCorrupted:
			return "<corrupted>";
		default:
			return "<not found>";
		}
	}

	TemporaryFolder fFolder{"vyr-archive-test"};
	const std::string fDirectory = fFolder.Path();
	Vyr_Allocator* fAllocator = nullptr;
};

TEST_F(ArchiveTest, SerializeWritesTheExactFormat)
{
	const std::string abc = WriteFile("abc", "hello");
	const std::string name = WriteFile("name", "wxyz");
	// Entries take the base names of the files in the order of the paths, so the temporary folder
	// leaves no trace in the bytes.
	const char* paths[] = {abc.c_str(), name.c_str()};
	const std::string archivePath = PathFor("out.orvane-archive");

	ASSERT_TRUE(Vyr::Archive::Serialize(archivePath.c_str(), 2, paths));

	EXPECT_EQ(ReadFile(archivePath), GoldenArchive());
	EXPECT_FALSE(Vyr_FileExists((archivePath + ".partial").c_str()));
}

TEST_F(ArchiveTest, ReadsWhatTheWriterWrote)
{
	const Vyr::Archive archive(fAllocator, WriteFile("golden", GoldenArchive()).c_str());

	ASSERT_TRUE(archive.HasTableOfContents());
	ASSERT_EQ(archive.GetCount(), 2u);
	EXPECT_EQ(Lookup(archive, "abc"), "hello");
	EXPECT_EQ(Lookup(archive, "name"), "wxyz");
	// A name has to match whole and in case: a prefix, a longer name or other capitals find
	// nothing.
	EXPECT_EQ(Lookup(archive, "ab"), "<not found>");
	EXPECT_EQ(Lookup(archive, "ABC"), "<not found>");
	EXPECT_EQ(Lookup(archive, "abcd"), "<not found>");
}

TEST_F(ArchiveTest, AnArchiveWithoutEntries)
{
	const std::string archivePath = PathFor("empty.orvane-archive");
	ASSERT_TRUE(Vyr::Archive::Serialize(archivePath.c_str(), 0, nullptr));

	Bytes expected;
	AppendText(expected, "axv\x01", 4);
	AppendWord(expected, 1);
	// With no entries the table holds only the count word, so its length is 4 and the whole file
	// is 24 bytes.
	AppendWord(expected, 4);
	AppendWord(expected, 0);
	AppendWord(expected, 0xFFFFFFFF);
	AppendWord(expected, 0);
	EXPECT_EQ(ReadFile(archivePath), expected);

	const Vyr::Archive archive(fAllocator, archivePath.c_str());
	// This tells an empty archive from a file that is no archive, as both have a count of 0.
	EXPECT_TRUE(archive.HasTableOfContents());
	EXPECT_EQ(archive.GetCount(), 0u);
	EXPECT_EQ(Lookup(archive, "main.lu"), "<not found>");
}

TEST_F(ArchiveTest, FilesThatAreNoArchiveOpenWithoutEntries)
{
	// Strings holding zero bytes are given with a length, as a plain literal would end at the
	// first one. The last case is a complete empty table, so only its fourth byte, 2 instead of 1,
	// can cause the refusal.
	const struct
	{
		const char* label;
		std::string bytes;
	} cases[] = {
		{"empty", ""},
		{"header only", std::string("axv\x01", 4)},
		{"other first word", "PK\x03\x04 and more text"},
		{"other version", std::string("axv\x02\x01\0\0\0\x04\0\0\0\0\0\0\0", 16)},
	};
	for (const auto& c : cases)
	{
		// The archive closes at the end of each round, before the next round truncates the same
		// path; a mapping must not outlast the bytes behind it.
		const Vyr::Archive archive(fAllocator, WriteFile("file", c.bytes).c_str());
		EXPECT_FALSE(archive.HasTableOfContents()) << c.label;
		EXPECT_EQ(archive.GetCount(), 0u) << c.label;
		EXPECT_EQ(Lookup(archive, "abc"), "<not found>") << c.label;
	}

	const Vyr::Archive missing(fAllocator, PathFor("missing").c_str());
	EXPECT_FALSE(missing.IsMapped());
	const Vyr::Archive directory(fAllocator, fDirectory.c_str());
	EXPECT_FALSE(directory.IsMapped());
}

TEST_F(ArchiveTest, EveryTruncationStaysInsideTheFile)
{
	const Bytes golden = GoldenArchive();
	// Tries all lengths from 0 to 95. A lookup may fail at many of them, so the payload is checked
	// only where it is reported as found.
	for (size_t length = 0; length < golden.size(); ++length)
	{
		const std::string path = WriteFile("cut", Bytes(golden.begin(), golden.begin() + long(length)));
		const Vyr::Archive archive(fAllocator, path.c_str());
		for (const char* name : {"abc", "name"})
		{
			const uint8_t* data = nullptr;
			uint32_t size = 0;
			if (archive.Find(name, data, size) == Vyr::Archive::kFound)
			{
				// Found payloads lie wholly inside the bytes that remain.
				EXPECT_LE(uint64_t(size), length) << length;
				EXPECT_EQ(0, memcmp(data, name[0] == 'a' ? "hello" : "wxyz", size)) << length;
			}
		}
		// The table ends at 12 + 40 = 52. Below that no entry is listed, not even at 32 bytes,
		// where the first one is complete.
		if (length < 52)
		{
			EXPECT_EQ(archive.GetCount(), 0u) << length; // the table of contents is cut
		}
	}
	// Cut inside the second payload: the first still loads, the second is reported damaged.
	const Vyr::Archive cut(fAllocator, WriteFile("cut", Bytes(golden.begin(), golden.begin() + 86)).c_str());
	// The second payload starts at 84, so 86 bytes keep its record's three words and two of its
	// four bytes.
	EXPECT_EQ(Lookup(cut, "abc"), "hello");
	EXPECT_EQ(Lookup(cut, "name"), "<corrupted>");
}

TEST_F(ArchiveTest, HostileTablesOfContents)
{
	// Each case changes one word of the golden bytes. Damage to the table's structure hides both
	// entries, while a bad data offset or record costs only the entry that points to it. Some
	// values wrap in 32 bits: 12 + 0xFFFFFFF8 gives 4, and a name length of 0xFFFFFFFF plus its
	// NUL gives 0. A name length of 4 for "abc" takes in the NUL and then meets the next entry's
	// tag byte, 1, where a NUL has to be.
	const struct
	{
		const char* label;
		size_t offset;
		uint32_t value;
		std::string abc; // what looking up "abc" gives
		std::string name; // and "name"
	} cases[] = {
		{"count beyond the file", kCountOffset, 0xFFFFFFFF, "<not found>", "<not found>"},
		{"count above the entries", kCountOffset, 3, "<not found>", "<not found>"},
		{"count below the entries", kCountOffset, 1, "<not found>", "<not found>"},
		{"table length beyond the file", kTableLengthOffset, 1000, "<not found>", "<not found>"},
		{"table length that wraps", kTableLengthOffset, 0xFFFFFFF8, "<not found>", "<not found>"},
		{"table length too short", kTableLengthOffset, 20, "<not found>", "<not found>"},
		{"name length that wraps", kFirstNameLengthOffset, 0xFFFFFFFF, "<not found>", "<not found>"},
		{"name length beyond the file", kSecondNameLengthOffset, 0x7FFFFFF0, "<not found>", "<not found>"},
		{"name without its NUL", kFirstNameLengthOffset, 4, "<not found>", "<not found>"},
		{"data offset beyond the file", kFirstDataOffset, 5000, "<corrupted>", "wxyz"},
		{"data offset at the end", kSecondDataOffset, 96, "hello", "<corrupted>"},
		{"data offset with the top bit", kFirstDataOffset, 0x80000000u | 52, "<corrupted>", "wxyz"},
		{"data offset into the table", kSecondDataOffset, 4, "hello", "<corrupted>"},
		{"payload size beyond the file", kSecondRecordSizeOffset, 1000, "hello", "<corrupted>"},
		{"payload size that wraps", kFirstRecordSizeOffset, 0xFFFFFFFC, "<corrupted>", "wxyz"},
		{"record tag that is not data", kFirstRecordTagOffset, 7, "<corrupted>", "wxyz"},
	};
	for (const auto& c : cases)
	{
		Bytes bytes = GoldenArchive();
		PutWord(bytes, c.offset, c.value);
		const Vyr::Archive archive(fAllocator, WriteFile("hostile", bytes).c_str());
		EXPECT_EQ(Lookup(archive, "abc"), c.abc) << c.label;
		EXPECT_EQ(Lookup(archive, "name"), c.name) << c.label;
	}
}

TEST_F(ArchiveTest, AnEntryWithABadRecordGivesWayToTheNextOfItsName)
{
	Bytes bytes = GoldenArchive();
	// Both entries named "name"; the first points at a record that is not data.
	PutWord(bytes, kFirstNameLengthOffset, 4);
	// Puts the new padded name in front of "abc" and its NUL, which then sit at 36 and are erased
	// next. The table grows by 8 - 4 bytes, from 40 to 44.
	bytes.insert(bytes.begin() + 28, {'n', 'a', 'm', 'e', 0, 0, 0, 0});
	bytes.erase(bytes.begin() + 36, bytes.begin() + 40);
	PutWord(bytes, kTableLengthOffset, 44);
	// Offset 4 is the table of contents itself, whose tag is 1 and not the 2 of a data record.
	PutWord(bytes, kFirstDataOffset, 4);
	// The second entry moved by four bytes too, hence the + 4, and its record went from 72 to 76.
	PutWord(bytes, kSecondDataOffset + 4, 76); // the records moved with the longer name
	const Vyr::Archive archive(fAllocator, WriteFile("twice", bytes).c_str());

	ASSERT_EQ(archive.GetCount(), 2u);
	EXPECT_EQ(Lookup(archive, "name"), "wxyz");
}

TEST(ArchiveReaderTest, ReadsStopAtTheEndOfTheBytes)
{
	// Exact-size heap buffers, so that any read past their end is caught by the sanitizer.
	const Bytes golden = GoldenArchive();
	const std::unique_ptr<uint8_t[]> header(new uint8_t[8]);
	memcpy(header.get(), golden.data(), 8);
	Vyr::ArchiveReader reader;
	ASSERT_TRUE(reader.Initialize(header.get(), 8));
	uint32_t tag = 0;
	uint32_t length = 0;
	// Initialize leaves the position at 4, after the mark. A tag read needs two words and only one
	// is left, so it fails without moving and the word can still be read below.
	EXPECT_FALSE(reader.ReadTag(tag, length));
	EXPECT_EQ(reader.GetPosition(), 4u);
	uint32_t word = 0;
	EXPECT_TRUE(reader.ReadUnsignedInt(word));
	EXPECT_EQ(word, 1u);
	EXPECT_FALSE(reader.ReadUnsignedInt(word));

	const std::unique_ptr<uint8_t[]> name(new uint8_t[11]);
	memcpy(name.get(), "axv\x01\x03\0\0\0abc", 11); // the name's NUL is missing
	ASSERT_TRUE(reader.Initialize(name.get(), 11));
	uint32_t nameLength = 0;
	EXPECT_EQ(reader.ReadString(nameLength), nullptr);

	const std::unique_ptr<uint8_t[]> data(new uint8_t[13]);
	// The size word announces five bytes but only 12 - 8 = 4 follow, so the read is refused until
	// the 13th byte is counted in.
	memcpy(data.get(), "axv\x01\x05\0\0\0hell", 12);
	ASSERT_TRUE(reader.Initialize(data.get(), 12));
	uint32_t size = 0;
	EXPECT_EQ(reader.ReadData(size), nullptr);
	ASSERT_TRUE(reader.Initialize(data.get(), 13));
	data[12] = 'o';
	const uint8_t* payload = reader.ReadData(size);
	ASSERT_NE(payload, nullptr); // the padding after the last payload may be cut
	EXPECT_EQ(size, 5u);
	// 4 + 4 + 5 = 13: the position stops at the end of the bytes, where full padding would have
	// taken it to 16.
	EXPECT_EQ(reader.GetPosition(), 13u);
}

TEST(ArchiveReaderTest, SeeksAreRefusedOutsideTheBytes)
{
	const Bytes golden = GoldenArchive();
	Vyr::ArchiveReader reader;
	ASSERT_TRUE(reader.Initialize(golden.data(), golden.size()));
	// The second argument picks a seek from the start (true) or from the current position (false).
	// The end itself, 96, is refused too.
	EXPECT_FALSE(reader.Seek(-1, true));
	EXPECT_FALSE(reader.Seek(int64_t(golden.size()), true));
	EXPECT_TRUE(reader.Seek(8, true));
	// From position 8, -9 would land on -1 and 88 on 96, and INT64_MAX would overflow the sum.
	// Refused seeks leave the position where it was.
	EXPECT_FALSE(reader.Seek(-9, false));
	EXPECT_FALSE(reader.Seek(int64_t(golden.size()) - 8, false));
	EXPECT_FALSE(reader.Seek(INT64_MAX, false));
	EXPECT_EQ(reader.GetPosition(), 8u);
	EXPECT_TRUE(reader.Seek(-8, false));
	EXPECT_EQ(reader.GetPosition(), 0u);

	EXPECT_FALSE(reader.Initialize(nullptr, 10));
	EXPECT_FALSE(reader.Initialize(golden.data(), 4));
}

TEST_F(ArchiveTest, ExtractionWritesEveryRecord)
{
	const std::string empty = WriteFile("empty", "");
	const std::string abc = WriteFile("abc", "hello");
	const char* paths[] = {empty.c_str(), abc.c_str()};
	const std::string archivePath = PathFor("a.orvane-archive");
	ASSERT_TRUE(Vyr::Archive::Serialize(archivePath.c_str(), 2, paths));
	const std::string out = PathFor("out");
	ASSERT_TRUE(Vyr_MakeDirectory(out.c_str()));

	// Starts at -1 so that the 0 below proves that Deserialize sets the count even when nothing
	// fails.
	int failures = -1;
	EXPECT_EQ(Vyr::Archive::Deserialize(out.c_str(), archivePath.c_str(), &failures), 2);
	EXPECT_EQ(failures, 0);
	EXPECT_EQ(ReadFile(out + "/abc"), Bytes({'h', 'e', 'l', 'l', 'o'}));
	EXPECT_TRUE(Vyr_FileExists((out + "/empty").c_str()));
	EXPECT_TRUE(ReadFile(out + "/empty").empty());
}

// An archive of the given names, each holding the bytes "x".
Bytes ArchiveOfNames(const std::vector<std::string>& names)
{
	uint32_t tableLength = 4;
	for (const std::string& name : names)
	{
		// Three words plus the name with its NUL, rounded up to four: "abc" gives 16 and "good"
		// gives 20. This has to agree with the padding written below.
		tableLength += (uint32_t(name.size()) & ~3u) + 16;
	}
	Bytes b;
	AppendText(b, "axv\x01", 4);
	AppendWord(b, 1);
	AppendWord(b, tableLength);
	AppendWord(b, uint32_t(names.size()));
	uint32_t offset = 12 + tableLength;
	for (const std::string& name : names)
	{
		AppendWord(b, 1);
		AppendWord(b, offset);
		AppendWord(b, uint32_t(name.size()));
		AppendText(b, name, (name.size() + 4) & ~size_t(3));
		// Each record below is three words and "x" padded to four bytes.
		offset += 16;
	}
	for (size_t i = 0; i < names.size(); ++i)
	{
		AppendWord(b, 2);
		AppendWord(b, 8);
		AppendWord(b, 1);
		AppendText(b, "x", 4);
	}
	AppendWord(b, 0xFFFFFFFF);
	AppendWord(b, 0);
	return b;
}

TEST_F(ArchiveTest, ExtractionRefusesNamesThatLeaveTheFolder)
{
	const std::string out = PathFor("out");
	// Creates out along with sub. As sub exists, the refusal of "sub/inner" comes from its name
	// and not from a missing folder.
	ASSERT_TRUE(Vyr_MakeDirectory((out + "/sub").c_str()));
	const std::string archivePath = WriteFile("evil.orvane-archive",
		ArchiveOfNames({"../escaped", "/tmp/absolute", "..", ".", "sub/inner", std::string("nul\0/../x", 9), "", "good"}));

	int failures = 0;
	// The result counts the refused entries as well: eight were tried, seven failed and "good" was
	// written.
	EXPECT_EQ(Vyr::Archive::Deserialize(out.c_str(), archivePath.c_str(), &failures), 8);
	EXPECT_EQ(failures, 7);
	EXPECT_TRUE(Vyr_FileExists((out + "/good").c_str()));
	EXPECT_FALSE(Vyr_FileExists(PathFor("escaped").c_str()));
	EXPECT_FALSE(Vyr_FileExists((out + "/sub/inner").c_str()));
	EXPECT_FALSE(Vyr_FileExists((out + "/nul").c_str()));
	EXPECT_EQ(Vyr_ListDirectory(out.c_str()).size(), 2u); // sub and good
}

TEST_F(ArchiveTest, ExtractionDoesNotFollowALinkInTheFolder)
{
	const std::string out = PathFor("out");
	ASSERT_TRUE(Vyr_MakeDirectory(out.c_str()));
	const std::string victim = WriteFile("victim", "keep");
	// The link bears the entry's name, so opening it for writing would overwrite victim, which
	// lies outside the folder.
	ASSERT_EQ(symlink(victim.c_str(), (out + "/good").c_str()), 0);
	const std::string archivePath = WriteFile("a.orvane-archive", ArchiveOfNames({"good"}));

	int failures = 0;
	Vyr::Archive::Deserialize(out.c_str(), archivePath.c_str(), &failures);
	EXPECT_EQ(failures, 1);
	EXPECT_EQ(ReadFile(victim), Bytes({'k', 'e', 'e', 'p'}));
}

TEST_F(ArchiveTest, SerializeMergesWithAnExistingArchive)
{
	const std::string archivePath = PathFor("a.orvane-archive");
	{
		const std::string abc = WriteFile("abc", "hello");
		const std::string keep = WriteFile("keep", "kept");
		const char* paths[] = {abc.c_str(), keep.c_str()};
		ASSERT_TRUE(Vyr::Archive::Serialize(archivePath.c_str(), 2, paths));
	}
	// Entries go by base name, so a second file called "abc" needs a folder of its own; packing it
	// then replaces the entry of the first.
	ASSERT_TRUE(Vyr_MakeDirectory(PathFor("new").c_str()));
	const std::string abc = WriteFile("new/abc", "replaced");
	const std::string added = WriteFile("new/added", "more");
	const char* paths[] = {abc.c_str(), added.c_str()};
	ASSERT_TRUE(Vyr::Archive::Serialize(archivePath.c_str(), 2, paths));

	const Vyr::Archive archive(fAllocator, archivePath.c_str());
	EXPECT_EQ(archive.GetCount(), 3u);
	EXPECT_EQ(Lookup(archive, "abc"), "replaced");
	EXPECT_EQ(Lookup(archive, "keep"), "kept");
	EXPECT_EQ(Lookup(archive, "added"), "more");
}

TEST_F(ArchiveTest, AFailedSerializeLeavesTheDestinationWhole)
{
	const std::string archivePath = WriteFile("a.orvane-archive", GoldenArchive());
	const std::string missing = PathFor("missing");
	const std::string abc = WriteFile("abc", "new");
	// The readable file comes first, so the failure arises when one input has already been
	// accepted.
	const char* paths[] = {abc.c_str(), missing.c_str()};
	EXPECT_FALSE(Vyr::Archive::Serialize(archivePath.c_str(), 2, paths));
	EXPECT_EQ(ReadFile(archivePath), GoldenArchive());

	// A destination that is no archive is not replaced either.
	const std::string notes = WriteFile("notes.txt", "my notes");
	const char* one[] = {abc.c_str()};
	EXPECT_FALSE(Vyr::Archive::Serialize(notes.c_str(), 1, one));
	EXPECT_EQ(ReadFile(notes), Bytes({'m', 'y', ' ', 'n', 'o', 't', 'e', 's'}));

	const std::string fresh = PathFor("fresh.orvane-archive");
	const char* folder[] = {fDirectory.c_str()};
	EXPECT_FALSE(Vyr::Archive::Serialize(fresh.c_str(), 1, folder));
	EXPECT_FALSE(Vyr_FileExists(fresh.c_str()));
	EXPECT_FALSE(Vyr_FileExists((fresh + ".partial").c_str()));
}

// Lua source loads through luaL_loadbuffer as well as a precompiled chunk does.
class ArchiveLuaTest : public ArchiveTest
{
protected:
	void SetUp() override
	{
		ArchiveTest::SetUp();
		const std::string mod = WriteFile("mod.lu", "return 40 + 2");
		const std::string bad = WriteFile("bad.lu", "x = = 1");
		// Leaves the number of arguments and the first of them in a global, where a test can read
		// them after the run.
		const std::string main = WriteFile("main.lu", "ran_with = select('#', ...) .. ':' .. tostring((...))");
		const char* paths[] = {mod.c_str(), bad.c_str(), main.c_str()};
		fArchivePath = PathFor("resource.orvane-archive");
		ASSERT_TRUE(Vyr::Archive::Serialize(fArchivePath.c_str(), 3, paths));
		L = luaL_newstate();
		luaL_openlibs(L);
	}

	void TearDown() override
	{
		lua_close(L);
		ArchiveTest::TearDown();
	}

	std::string fArchivePath;
	lua_State* L = nullptr;
};

TEST_F(ArchiveLuaTest, LoadResourceNamesTheChunkAfterItsEntry)
{
	const Vyr::Archive archive(fAllocator, fArchivePath.c_str());

	ASSERT_EQ(archive.LoadResource(L, "mod.lu"), 0);
	ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
	EXPECT_EQ(lua_tointeger(L, -1), 42);
	lua_settop(L, 0);

	EXPECT_EQ(archive.LoadResource(L, "bad.lu"), LUA_ERRSYNTAX);
	// Lua shows a chunk name without a leading = or @ as [string "..."], so this pins the chunk's
	// name to the bare entry name.
	EXPECT_NE(std::string(lua_tostring(L, -1)).find("[string \"bad.lu\"]:1:"), std::string::npos);
	lua_settop(L, 0);

	EXPECT_EQ(archive.LoadResource(L, "missing.lu"), Vyr::Archive::kLookupFailedStatus);
	EXPECT_STREQ(lua_tostring(L, -1), "resource (missing.lu) does not exist in archive");
	lua_settop(L, 0);

	const Vyr::Archive unmapped(fAllocator, PathFor("none").c_str());
	EXPECT_EQ(unmapped.LoadResource(L, "mod.lu"), Vyr::Archive::kLookupFailedStatus);
	// An unmapped archive returns the same status as a failed lookup but pushes no message, so the
	// status alone does not promise one on the stack.
	EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ArchiveLuaTest, ADamagedRecordIsReportedAsCorruption)
{
	Bytes bytes = GoldenArchive();
	PutWord(bytes, kFirstRecordTagOffset, 7);
	const Vyr::Archive archive(fAllocator, WriteFile("damaged", bytes).c_str());
	EXPECT_EQ(archive.LoadResource(L, "abc"), Vyr::Archive::kLookupFailedStatus);
	EXPECT_STREQ(lua_tostring(L, -1), "archive is corrupted. could not resolve resource (abc)");
}

TEST_F(ArchiveLuaTest, DoResourceRunsTheChunkWithItsArguments)
{
	const Vyr::Archive archive(fAllocator, fArchivePath.c_str());
	lua_pushstring(L, "launch");
	EXPECT_EQ(archive.DoResource(L, "main.lu", 1), 0);
	// The argument has been taken off the stack and nothing is left in its place.
	EXPECT_EQ(lua_gettop(L), 0);
	lua_getglobal(L, "ran_with");
	EXPECT_STREQ(lua_tostring(L, -1), "1:launch");
}

TEST_F(ArchiveLuaTest, RequireFindsModulesThroughTheFirstLoader)
{
	Vyr::Archive archive(fAllocator, fArchivePath.c_str());
	// Position 1 comes before the package.preload loader, which is normally first. The loader is
	// given the archive's address, so the archive has to outlive every require that may reach it.
	Vyr::Lua::InsertPackageLoader(L, Vyr::Archive::ResourceLoader, 1, &archive);
	// A module of the same name elsewhere loses to the archive's.
	ASSERT_EQ(luaL_dostring(L, "package.preload.mod = function() return 'preloaded' end "
							   "return require('mod')"),
		0);
	EXPECT_EQ(lua_tointeger(L, -1), 42);
	lua_settop(L, 0);

	ASSERT_NE(luaL_dostring(L, "return require('missing')"), 0);
	// require gathers the messages of its loaders into one error, so the archive's is searched for
	// inside it. The ".lu" shows that the loader adds the extension to the module's name.
	EXPECT_NE(std::string(lua_tostring(L, -1)).find("resource (missing.lu) does not exist in archive"),
		std::string::npos);
}

} // namespace
