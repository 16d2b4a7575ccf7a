// Program texts and the precision header.

#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramHeader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using Vyr::Program;
using Vyr::ProgramHeader;

namespace
{

TEST(ProgramHeader, DefaultHeaderListsTheSixPrecisions)
{
	ProgramHeader header;
	EXPECT_STREQ(
		"\n#define P_DEFAULT\thighp\n#define P_RANDOM\thighp\n#define P_POSITION\tmediump\n"
		"#define P_NORMAL\tmediump\n#define P_UV\t\tmediump\n#define P_COLOR\tlowp\n\n",
		Program::HeaderForLanguage(Program::kDefaultLanguage, header));
}

TEST(ProgramHeader, SetPrecisionIgnoresBadArguments)
{
	ProgramHeader header;
	header.SetPrecision(ProgramHeader::kNormal, ProgramHeader::kUnknown);
	header.SetPrecision((ProgramHeader::_Type)6, ProgramHeader::kLow);
	EXPECT_EQ(ProgramHeader::kMedium, header.GetPrecision(ProgramHeader::kNormal));
	header.SetPrecision(ProgramHeader::kLow);
	EXPECT_EQ(ProgramHeader::kLow, header.GetPrecision(ProgramHeader::kDefault));

	EXPECT_EQ(ProgramHeader::kPosition, ProgramHeader::TypeForString("P_POSITION"));
	EXPECT_EQ(ProgramHeader::kUnknownType, ProgramHeader::TypeForString("P_BOGUS"));
	EXPECT_EQ(ProgramHeader::kHigh, ProgramHeader::PrecisionForString("highp"));
	EXPECT_EQ(ProgramHeader::kUnknown, ProgramHeader::PrecisionForString(nullptr));
	EXPECT_EQ(nullptr, ProgramHeader::StringForPrecision((ProgramHeader::_Precision)3));
}

TEST(ProgramHeader, VersionedHeadersAreBounded)
{
	ProgramHeader header;
	char buffer[10];
	memset(buffer, 'x', sizeof(buffer));
	header.CopyHeaderSource(Program::kVersion110Language, buffer, sizeof(buffer));
	EXPECT_STREQ("#version ", buffer);

	const char* first = Program::HeaderForLanguage(Program::kVersion450Language, header);
	const char* second = Program::HeaderForLanguage(Program::kVersion110Language, header);
	EXPECT_EQ(first, second);
	EXPECT_EQ(0, strncmp("#version 110\n\n#define lowp\n", second, 27));
}

TEST(Program, TextsAndLineCounts)
{
	Program program(nullptr);
	program.SetVertexShaderSource("a\nb\n");
	program.SetVertexShaderSource(nullptr);
	EXPECT_STREQ("a\nb\n", program.GetVertexShaderSource());
	EXPECT_EQ(2, Program::CountLines(program.GetVertexShaderSource()));
	EXPECT_EQ(0, Program::CountLines("no newline"));
	EXPECT_EQ(0, Program::CountLines(nullptr));
	EXPECT_EQ(Vyr::CPUResource::kProgram, program.GetType());
}

} // namespace
