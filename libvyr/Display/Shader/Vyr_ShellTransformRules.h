#pragma once

// A shell transform defined by text rules instead of code: for each named piece of
// shader text, insert texts after what they find and replace what they find.

#include "Renderer/Vyr_ShaderResource.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vyr
{

class ShellTransformRules
{
public:
	struct Rule
	{
		std::string find;
		std::string text;
		int32_t priority;
	};

	struct Piece
	{
		std::string name;
		std::vector<Rule> insertAfter;
		std::vector<Rule> replace;
	};

	// What replaces a rule's find text once it keeps matching: the shader then fails to compile.
	static const char kTooManyLoops[];

	static const char** Begin(const OrvaneShellTransformParams* params, void* workspace, void* hook);
	static void Finish(void* workspace, void* hook);

	// Applies one piece entry to a text.
	static std::string Apply(const Piece& piece, std::string text);

public:
	// Piece entries apply in the order they were added; rules by ascending priority.
	Piece& AddPiece(const char* name);
	static void AddRule(std::vector<Rule>& rules, const Rule& rule);

	// A record to register: its user data is this rule table, which must outlive it.
	OrvaneShellTransform MakeRecord();

private:
	std::vector<Piece> fPieces;
};

} // namespace Vyr
