// Vyr::NativeValue: a value the host and plug-ins exchange with Lua: nothing, a boolean, a
// number, a string, file bytes (raw data or an image's file) and arrays and dictionaries of values.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Vyr
{

class NativeValue
{
public:
	enum Kind
	{
		kNull,
		kBoolean,
		kNumber,
		kString,
		kData,
		kImage,
		kArray,
		kDictionary,
	};
	using Array = std::vector<NativeValue>;
	// Pairs in the order they were added; a key is a string, a number or a boolean.
	using Dictionary = std::vector<std::pair<NativeValue, NativeValue>>;

	NativeValue() = default;
	static NativeValue Boolean(bool value);
	static NativeValue Number(double value);
	static NativeValue String(std::string text);
	// The bytes of a file, as data or as an image to decode.
	static NativeValue Bytes(std::string bytes, bool isImage);
	static NativeValue MakeArray(Array elements);
	static NativeValue MakeDictionary(Dictionary entries);

	Kind GetKind() const { return fKind; }
	bool IsNull() const { return fKind == kNull; }
	bool GetBoolean() const { return fBoolean; }
	double GetNumber() const { return fNumber; }
	// The text of a string, the bytes of data or an image.
	const std::string& GetText() const { return fText; }
	const Array& GetArray() const { return fArray; }
	const Dictionary& GetDictionary() const { return fDictionary; }
	// The value of a string key, or null.
	const NativeValue* Find(const char* key) const;
	// Adds to an array; false when this is none.
	bool Append(NativeValue element);
	// Sets a string key of a dictionary, replacing its value; false when this is none.
	bool Set(const char* key, NativeValue element);

private:
	Kind fKind = kNull;
	bool fBoolean = false;
	double fNumber = 0.0;
	std::string fText;
	Array fArray;
	Dictionary fDictionary;
};

} // namespace Vyr
