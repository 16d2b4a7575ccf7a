/*
 * Rewrites named pieces of shader source by text rules. MakeRecord packs the rule table into a
 * record whose Begin callback builds the changed texts in a workspace, and Finish frees them. The
 * workspace size and the slot layout must agree between these three.
 */
#include "Display/Shader/Vyr_ShellTransformRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>

namespace Vyr
{

const char ShellTransformRules::kTooManyLoops[] = "\n#error Too many loops\n";

// The transform's workspace: the replacement pieces, the number of piece entries, then
// one text slot per entry from byte 16 on.
struct ShellTransformWorkspace
{
	const char** pieces;
	uint32_t count;
	uint32_t padding;
};

static char**
TextSlots(void* workspace)
{
	// The slots start right behind the header, which takes 16 bytes with 8-byte pointers.
	return reinterpret_cast<char**>(static_cast<unsigned char*>(workspace) + sizeof(ShellTransformWorkspace));
}

static char*
CopyText(const std::string& text)
{
	char* copy = static_cast<char*>(malloc(text.size() + 1));
	memcpy(copy, text.c_str(), text.size() + 1);
	return copy;
}

// Insertions run before replacements, so a replace rule also sees inserted text. An insertion acts
// on the first match alone, and an empty find text puts it at the front.
std::string
ShellTransformRules::Apply(const Piece& piece, std::string text)
{
	for (const Rule& rule : piece.insertAfter)
	{
		if (rule.find.empty())
		{
			text.insert(0, rule.text);
			continue;
		}
		const size_t found = text.find(rule.find);
		if (found != std::string::npos)
		{
			text.insert(found + rule.find.size(), rule.text);
		}
	}
	for (const Rule& rule : piece.replace)
	{
		int count = 0;
		int samePosition = 0;
		size_t previous = std::string::npos;
		// Each search restarts at the beginning, so text produced by a replacement can match
		// again.
		for (size_t found = text.find(rule.find); found != std::string::npos; found = text.find(rule.find))
		{
			++count;
			// Ten repeats at one position mean the eleventh match there becomes the error text.
			samePosition = (count > 1 && found == previous) ? samePosition + 1 : 0;
			previous = found;
			// A replacement that recreates its find text would loop for ever.
			if (samePosition >= 10 || count >= 100)
			{
				text.replace(found, rule.find.size(), kTooManyLoops);
				break;
			}
			text.replace(found, rule.find.size(), rule.text);
		}
	}
	return text;
}

const char**
ShellTransformRules::Begin(const OrvaneShellTransformParams* params, void* workspace, void*)
{
	ShellTransformWorkspace* space = static_cast<ShellTransformWorkspace*>(workspace);
	const ShellTransformRules* rules = static_cast<const ShellTransformRules*>(params->userData);
	const uint32_t slots = (uint32_t)rules->fPieces.size();
	space->count = slots;
	space->pieces = static_cast<const char**>(calloc(params->count ? params->count : 1, sizeof(const char*)));
	char** texts = TextSlots(workspace);
	// Zeroed slots let Finish free the whole range even when some were not filled.
	memset(texts, 0, sizeof(char*) * (slots ? slots : 1));

	uint32_t k = 0;
	for (uint32_t j = 0; j < params->count; j++)
	{
		const char* current = params->sources[j];
		for (const Piece& piece : rules->fPieces)
		{
			// Entries sharing a name chain: the second works on the output of the first. The slot
			// check keeps writes inside the workspace when a name occurs in several sources.
			if (piece.name != params->names[j] || k >= slots)
			{
				continue;
			}
			texts[k] = CopyText(Apply(piece, current));
			current = texts[k++];
		}
		// A source without a matching entry is passed through by pointer, not copied.
		space->pieces[j] = current;
	}
	return space->pieces;
}

void ShellTransformRules::Finish(void* workspace, void*)
{
	ShellTransformWorkspace* space = static_cast<ShellTransformWorkspace*>(workspace);
	char** texts = TextSlots(workspace);
	for (uint32_t i = 0; i < space->count; i++)
	{
		free(texts[i]);
		texts[i] = nullptr;
	}
	free(space->pieces);
	space->pieces = nullptr;
}

ShellTransformRules::Piece&
ShellTransformRules::AddPiece(const char* name)
{
	// The returned reference is valid until the next AddPiece, which may move the vector's
	// elements.
	fPieces.push_back(Piece{name, {}, {}});
	return fPieces.back();
}

void ShellTransformRules::AddRule(std::vector<Rule>& rules, const Rule& rule)
{
	// The upper bound places a rule behind those of equal priority, so ties keep the order they
	// were added in.
	rules.insert(std::upper_bound(rules.begin(), rules.end(), rule,
					 [](const Rule& a, const Rule& b)
					 { return a.priority < b.priority; }),
		rule);
}

OrvaneShellTransform
ShellTransformRules::MakeRecord()
{
	OrvaneShellTransform record = {};
	record.size = sizeof(OrvaneShellTransform);
	const size_t slots = fPieces.empty() ? 1 : fPieces.size();
	// Three pieces need 16 + 8 * 3 = 40 bytes. Add all pieces first, because Begin counts them
	// again while this size stays fixed.
	record.workspaceSize = (uint32_t)(16 + 8 * slots);
	record.begin = &Begin;
	record.finish = &Finish;
	record.userData = this;
	return record;
}

} // namespace Vyr
