#pragma once

// Default float precision of six kinds of shader values, and the header text written
// from them for each shading language.

#include "Renderer/Vyr_Program.h"

namespace Vyr
{

class ProgramHeader
{
public:
	enum _Type : int
	{
		kUnknownType = -1,
		kDefault = 0,
		kRandom,
		kPosition,
		kNormal,
		kUV,
		kColor,

		kNumTypes
	};

	enum _Precision : int
	{
		kUnknown = -1,
		kLow = 0,
		kMedium,
		kHigh,
	};

	static _Type TypeForString(const char* name);
	static _Precision PrecisionForString(const char* name);
	static const char* StringForPrecision(_Precision precision);

public:
	ProgramHeader();

	void SetPrecision(_Type type, _Precision precision);
	void SetPrecision(_Precision precision);
	_Precision GetPrecision(_Type type) const { return (_Precision)fPrecisions[type]; }

	void CopyHeaderSource(Program::_Language language, char* buffer, int size) const;

private:
	signed char fPrecisions[kNumTypes];
};

} // namespace Vyr
