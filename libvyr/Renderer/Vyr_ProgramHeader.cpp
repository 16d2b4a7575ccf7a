/*
 * Turns a table of precisions, one for each kind of shader value, into the #define lines of a
 * shader header. The table starts with defaults and changes through SetPrecision(), while the
 * string lookups translate exact, case-sensitive names. CopyHeaderSource() uses the table only for
 * the default language; the two versioned languages get fixed text.
 */
#include "Renderer/Vyr_ProgramHeader.h"

#include <cstdio>
#include <cstring>

namespace Vyr
{

ProgramHeader::_Type
ProgramHeader::TypeForString(const char* name)
{
	// The index is cast to _Type, so the order must match the enum.
	static const char* const kNames[kNumTypes] = {"P_DEFAULT", "P_RANDOM", "P_POSITION", "P_NORMAL", "P_UV", "P_COLOR"};
	if (name)
	{
		for (int i = 0; i < kNumTypes; i++)
		{
			if (0 == strcmp(name, kNames[i]))
			{
				return (_Type)i;
			}
		}
	}
	return kUnknownType;
}

ProgramHeader::_Precision
ProgramHeader::PrecisionForString(const char* name)
{
	for (int i = kLow; name && i <= kHigh; i++)
	{
		if (0 == strcmp(name, StringForPrecision((_Precision)i)))
		{
			return (_Precision)i;
		}
	}
	return kUnknown;
}

const char*
ProgramHeader::StringForPrecision(_Precision precision)
{
	static const char* const kNames[] = {"lowp", "mediump", "highp"};
	return (precision >= kLow && precision <= kHigh) ? kNames[precision] : nullptr;
}

ProgramHeader::ProgramHeader()
{
	fPrecisions[kDefault] = kHigh;
	fPrecisions[kRandom] = kHigh;
	fPrecisions[kPosition] = kMedium;
	fPrecisions[kNormal] = kMedium;
	fPrecisions[kUV] = kMedium;
	fPrecisions[kColor] = kLow;
}

void ProgramHeader::SetPrecision(_Type type, _Precision precision)
{
	// Out-of-range input is ignored, so the table holds only valid precisions and the header
	// writer never passes a null name to %s.
	if (type >= 0 && type < kNumTypes && precision >= kLow && precision <= kHigh)
	{
		fPrecisions[type] = (signed char)precision;
	}
}

void ProgramHeader::SetPrecision(_Precision precision)
{
	for (int i = 0; i < kNumTypes; i++)
	{
		SetPrecision((_Type)i, precision);
	}
}

void ProgramHeader::CopyHeaderSource(Program::_Language language, char* buffer, int size) const
{
	if (!buffer || size <= 0)
	{
		return;
	}
	// Defining the qualifiers as nothing makes them vanish: "P_UV vec2" becomes "vec2".
	static const char kFixedDefines[] =
		"\n\n#define lowp\n#define mediump\n#define highp\n\n"
		"#define P_DEFAULT\n#define P_RANDOM\n#define P_POSITION\n#define P_NORMAL\n#define P_UV\n#define P_COLOR\n\n";
	if (Program::kVersion450Language == language || Program::kVersion110Language == language)
	{
		// The version directive leads the text because GLSL wants it before any other statement.
		// snprintf cuts the header to size and still terminates it.
		snprintf(buffer, (size_t)size, "%s%s",
			Program::kVersion450Language == language ? "#version 450" : "#version 110", kFixedDefines);
		return;
	}
	// With the constructor's defaults, P_COLOR becomes lowp and P_UV mediump.
	snprintf(buffer, (size_t)size,
		"\n#define P_DEFAULT\t%s\n#define P_RANDOM\t%s\n#define P_POSITION\t%s\n#define P_NORMAL\t%s\n#define P_UV\t\t%s\n#define P_COLOR\t%s\n\n",
		StringForPrecision(GetPrecision(kDefault)),
		StringForPrecision(GetPrecision(kRandom)),
		StringForPrecision(GetPrecision(kPosition)),
		StringForPrecision(GetPrecision(kNormal)),
		StringForPrecision(GetPrecision(kUV)),
		StringForPrecision(GetPrecision(kColor)));
}

} // namespace Vyr
