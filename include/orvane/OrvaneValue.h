// Native values for plug-ins: dictionaries, arrays, strings, numbers, booleans and file
// bytes, made from Lua tables and pushed back as Lua values. A value made by one of the
// New functions or by OrvaneLuaCreateDictionary belongs to the caller, who releases it;
// values reached through a container belong to the container.
#pragma once

#include "orvane/OrvaneLua.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

	typedef struct OrvaneValue OrvaneValue;

	enum
	{
		kOrvaneValueNull = 0,
		kOrvaneValueBoolean,
		kOrvaneValueNumber,
		kOrvaneValueString,
		kOrvaneValueData,
		kOrvaneValueImage,
		kOrvaneValueArray,
		kOrvaneValueDictionary,
	};

	// The dictionary of the table at index, a positive stack index; null for any other index
	// or value. Nested tables become dictionaries; file tables ({filename, baseDir[, type]})
	// become the file's bytes, as data or as an image.
	ORVANE_EXPORT OrvaneValue* OrvaneLuaCreateDictionary(lua_State* L, int index);
	// Pushes the value (strings, numbers, booleans, arrays and dictionaries); 1 when a value
	// was pushed, 0 when nothing was.
	ORVANE_EXPORT int OrvaneLuaPushValue(lua_State* L, const OrvaneValue* value);

	ORVANE_EXPORT OrvaneValue* OrvaneValueNewBoolean(int value);
	ORVANE_EXPORT OrvaneValue* OrvaneValueNewNumber(double value);
	ORVANE_EXPORT OrvaneValue* OrvaneValueNewString(const char* bytes, size_t length);
	ORVANE_EXPORT OrvaneValue* OrvaneValueNewArray(void);
	ORVANE_EXPORT OrvaneValue* OrvaneValueNewDictionary(void);
	// Null is ignored.
	ORVANE_EXPORT void OrvaneValueRelease(OrvaneValue* value);

	// Appends to an array, taking the element; 0 (the element released) when value is no array.
	ORVANE_EXPORT int OrvaneValueAppend(OrvaneValue* array, OrvaneValue* element);
	// Sets a string key of a dictionary, taking the value; 0 (released) when it is no dictionary.
	ORVANE_EXPORT int OrvaneValueSet(OrvaneValue* dictionary, const char* key, OrvaneValue* element);

	// kOrvaneValueNull for a null value.
	ORVANE_EXPORT int OrvaneValueGetKind(const OrvaneValue* value);
	ORVANE_EXPORT int OrvaneValueGetBoolean(const OrvaneValue* value);
	ORVANE_EXPORT double OrvaneValueGetNumber(const OrvaneValue* value);
	// The bytes of a string, data or image (null for others); length (when given) gets their count.
	ORVANE_EXPORT const char* OrvaneValueGetBytes(const OrvaneValue* value, size_t* length);
	// Elements of an array, entries of a dictionary; 0 for others.
	ORVANE_EXPORT size_t OrvaneValueGetCount(const OrvaneValue* value);
	// Element i of an array, or the value of entry i of a dictionary; null outside.
	ORVANE_EXPORT const OrvaneValue* OrvaneValueGetElement(const OrvaneValue* value, size_t i);
	// The key of entry i of a dictionary (a string, number or boolean); null outside.
	ORVANE_EXPORT const OrvaneValue* OrvaneValueGetKey(const OrvaneValue* value, size_t i);
	// The value of a string key of a dictionary, or null.
	ORVANE_EXPORT const OrvaneValue* OrvaneValueFind(const OrvaneValue* dictionary, const char* key);

#ifdef __cplusplus
}
#endif
