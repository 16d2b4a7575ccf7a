// Program texts and the precision header.

#include "Renderer/Vyr_Program.h"
#include "Renderer/Vyr_ProgramFactory.h"
#include "Renderer/Vyr_ProgramHeader.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using Vyr::Program;
using Vyr::ProgramFactory;
using Vyr::ProgramHeader;

namespace
{

// Program texts are made of a generated header, a shell and a kernel, and these tests check each
// as exact strings. ProgramHeader supplies the precision defines, Program holds the sources and
// counts their lines, and ProgramFactory joins shell and kernel into a new Program that the caller
// owns. A factory needs its shells before it can create anything, either given directly or read
// from files, and then keeps them.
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
	// The value 6 is one past the six types, so it must be ignored and not written outside the
	// table.
	header.SetPrecision((ProgramHeader::_Type)6, ProgramHeader::kLow);
	EXPECT_EQ(ProgramHeader::kMedium, header.GetPrecision(ProgramHeader::kNormal));
	// This overload takes a precision alone, without naming a type; the default type follows it.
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
	// Filling the buffer with x exposes a missing terminator: ten bytes leave room for the nine
	// characters of \"#version \" and the ending zero.
	memset(buffer, 'x', sizeof(buffer));
	header.CopyHeaderSource(Program::kVersion110Language, buffer, sizeof(buffer));
	EXPECT_STREQ("#version ", buffer);

	const char* first = Program::HeaderForLanguage(Program::kVersion450Language, header);
	const char* second = Program::HeaderForLanguage(Program::kVersion110Language, header);
	// Both calls return the same buffer, so the second overwrites the text of the first. A caller
	// that needs a header for longer has to copy it.
	EXPECT_EQ(first, second);
	EXPECT_EQ(0, strncmp("#version 110\n\n#define lowp\n", second, 27));
}

TEST(Program, TextsAndLineCounts)
{
	Program program(nullptr);
	program.SetVertexShaderSource("a\nb\n");
	// Setting null is ignored and the earlier source stays.
	program.SetVertexShaderSource(nullptr);
	EXPECT_STREQ("a\nb\n", program.GetVertexShaderSource());
	// Line ends are counted, not lines of text, so a text without one gives 0, and so does null.
	EXPECT_EQ(2, Program::CountLines(program.GetVertexShaderSource()));
	EXPECT_EQ(0, Program::CountLines("no newline"));
	EXPECT_EQ(0, Program::CountLines(nullptr));
	EXPECT_EQ(Vyr::CPUResource::kProgram, program.GetType());
}

TEST(ProgramFactory, JoinsTheShellsWithTheKernels)
{
	ProgramFactory factory;
	EXPECT_EQ(nullptr, factory.Create("v", "f")) << "no program before the shells are set";
	ASSERT_TRUE(factory.Initialize("vertex shell\n", "fragment shell\n"));
	EXPECT_FALSE(factory.Initialize("other", "other")) << "shells once set stay";
	// The length is 13 because it includes the line end after the 12 characters of the shell.
	EXPECT_EQ(13u, factory.GetVertexShellLength());
	std::unique_ptr<Program> program(factory.Create("vertex kernel", "fragment kernel"));
	ASSERT_NE(nullptr, program);
	EXPECT_STREQ("vertex shell\nvertex kernel", program->GetVertexShaderSource());
	EXPECT_STREQ("fragment shell\nfragment kernel", program->GetFragmentShaderSource());
	// A null kernel counts as no text, so the result is the shell alone, whereas missing shells
	// give no program at all.
	std::unique_ptr<Program> shellsOnly(factory.Create(nullptr, nullptr));
	EXPECT_STREQ("vertex shell\n", shellsOnly->GetVertexShaderSource());
}

TEST(ProgramFactory, ReadsTheShellFilesOnFirstUse)
{
	TemporaryFolder folder("vyr-program-factory");
	const std::string vertexPath = folder.PathFor("shell.vert");
	const std::string fragmentPath = folder.PathFor("shell.frag");
	// Binary mode keeps the \\r\\n as written, so the shell is 17 characters plus 2, the length of
	// 19 checked below.
	std::ofstream(vertexPath, std::ios::binary) << "attribute vec2 a;\r\n";
	std::ofstream(fragmentPath, std::ios::binary) << "uniform float u;\n";

	ProgramFactory factory;
	EXPECT_EQ(nullptr, factory.Create("v", vertexPath.c_str(), "f", folder.PathFor("missing.frag").c_str()))
		<< "a missing shell file gives no program";
	// The vertex file could be read, but nothing is kept unless both are, so the next call can
	// start afresh with good paths.
	EXPECT_EQ(nullptr, factory.GetVertexShell());
	std::unique_ptr<Program> program(factory.Create("v", vertexPath.c_str(), "f", fragmentPath.c_str()));
	ASSERT_NE(nullptr, program);
	EXPECT_STREQ("attribute vec2 a;\r\nv", program->GetVertexShaderSource()) << "read byte for byte";
	EXPECT_STREQ("uniform float u;\nf", program->GetFragmentShaderSource());
	EXPECT_EQ(19u, factory.GetVertexShellLength());
	// Once read, the shells are kept: other paths are not read.
	std::unique_ptr<Program> again(factory.Create("w", "/nonexistent/a", "g", "/nonexistent/b"));
	ASSERT_NE(nullptr, again);
	EXPECT_STREQ("uniform float u;\ng", again->GetFragmentShaderSource());
}

} // namespace
