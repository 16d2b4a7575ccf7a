// The plug-in interface's native values: an OrvaneValue pointer is a Vyr::NativeValue
// pointer under an opaque type, converted by Vyr::LuaNativeValue.
#include "linux/Native/Vyr_LuaNativeValue.h"
#include "linux/Native/Vyr_NativeValue.h"
#include "orvane/OrvaneValue.h"

#include <new>

namespace
{

// Both overloads only change the pointer's type, so they hold only for pointers that New or Face
// handed out; null stays null.
Vyr::NativeValue* Native(OrvaneValue* value)
{
	return reinterpret_cast<Vyr::NativeValue*>(value);
}

const Vyr::NativeValue* Native(const OrvaneValue* value)
{
	return reinterpret_cast<const Vyr::NativeValue*>(value);
}

// Makes no object: the result points at the element inside its container, so a caller must not
// release it or pass it on to Append or Set, which would delete it.
const OrvaneValue* Face(const Vyr::NativeValue& value)
{
	return reinterpret_cast<const OrvaneValue*>(&value);
}

// The caller owns the result until it goes to OrvaneValueRelease, OrvaneValueAppend or
// OrvaneValueSet. With nothrow, a failed allocation of the object gives null.
OrvaneValue* New(Vyr::NativeValue value)
{
	return reinterpret_cast<OrvaneValue*>(new (std::nothrow) Vyr::NativeValue(std::move(value)));
}

// Takes the element: moves its value out and frees it.
Vyr::NativeValue Take(OrvaneValue* element)
{
	// A null element becomes a default-made value, and the delete below then does nothing.
	Vyr::NativeValue value = element != nullptr ? std::move(*Native(element)) : Vyr::NativeValue();
	delete Native(element);
	return value;
}

} // namespace

extern "C"
{
	OrvaneValue* OrvaneLuaCreateDictionary(lua_State* L, int index)
	{
		// Only positive stack positions are taken; relative ones such as -1 give null.
		if (L == nullptr || index <= 0)
		{
			return nullptr;
		}
		Vyr::NativeValue dictionary = Vyr::LuaNativeValue::ToDictionary(L, index);
		return dictionary.IsNull() ? nullptr : New(std::move(dictionary));
	}

	int OrvaneLuaPushValue(lua_State* L, const OrvaneValue* value)
	{
		return L != nullptr && value != nullptr ? Vyr::LuaNativeValue::PushValue(L, *Native(value)) : 0;
	}

	OrvaneValue* OrvaneValueNewBoolean(int value)
	{
		return New(Vyr::NativeValue::Boolean(value != 0));
	}

	OrvaneValue* OrvaneValueNewNumber(double value)
	{
		return New(Vyr::NativeValue::Number(value));
	}

	OrvaneValue* OrvaneValueNewString(const char* bytes, size_t length)
	{
		// The length counts, not a terminator, so zero bytes inside the text are kept. Null bytes
		// give an empty string whatever the length.
		return New(Vyr::NativeValue::String(bytes != nullptr ? std::string(bytes, length) : std::string()));
	}

	OrvaneValue* OrvaneValueNewArray(void)
	{
		return New(Vyr::NativeValue::MakeArray({}));
	}

	OrvaneValue* OrvaneValueNewDictionary(void)
	{
		return New(Vyr::NativeValue::MakeDictionary({}));
	}

	void OrvaneValueRelease(OrvaneValue* value)
	{
		delete Native(value);
	}

	int OrvaneValueAppend(OrvaneValue* array, OrvaneValue* element)
	{
		// Taken before the array is looked at, so the element is used up even when the result is
		// 0; the caller must not touch or release it afterwards. OrvaneValueSet does the same.
		Vyr::NativeValue taken = Take(element);
		return array != nullptr && Native(array)->Append(std::move(taken)) ? 1 : 0;
	}

	int OrvaneValueSet(OrvaneValue* dictionary, const char* key, OrvaneValue* element)
	{
		Vyr::NativeValue taken = Take(element);
		return dictionary != nullptr && Native(dictionary)->Set(key, std::move(taken)) ? 1 : 0;
	}

	int OrvaneValueGetKind(const OrvaneValue* value)
	{
		// The kind is passed on by number, so NativeValue's kinds and the kOrvaneValue constants
		// must keep equal values. A null pointer reads as the null kind, which lets the getters
		// below skip their own null check.
		return value != nullptr ? int(Native(value)->GetKind()) : kOrvaneValueNull;
	}

	int OrvaneValueGetBoolean(const OrvaneValue* value)
	{
		return value != nullptr && Native(value)->GetBoolean() ? 1 : 0;
	}

	double OrvaneValueGetNumber(const OrvaneValue* value)
	{
		return value != nullptr ? Native(value)->GetNumber() : 0.0;
	}

	const char* OrvaneValueGetBytes(const OrvaneValue* value, size_t* length)
	{
		const int kind = OrvaneValueGetKind(value);
		if (kind != kOrvaneValueString && kind != kOrvaneValueData && kind != kOrvaneValueImage)
		{
			if (length != nullptr)
			{
				*length = 0;
			}
			// Null with length 0 means the wrong kind, while an empty string gives a non-null
			// pointer with length 0.
			return nullptr;
		}
		if (length != nullptr)
		{
			*length = Native(value)->GetText().size();
		}
		return Native(value)->GetText().c_str();
	}

	size_t OrvaneValueGetCount(const OrvaneValue* value)
	{
		switch (OrvaneValueGetKind(value))
		{
		case kOrvaneValueArray:
			return Native(value)->GetArray().size();
		case kOrvaneValueDictionary:
			return Native(value)->GetDictionary().size();
		default:
			return 0;
		}
	}

	const OrvaneValue* OrvaneValueGetElement(const OrvaneValue* value, size_t i)
	{
		// The count is 0 for null and for plain values, so this one test also keeps them from the
		// casts below: index 0 of a number fails as 0 >= 0.
		if (i >= OrvaneValueGetCount(value))
		{
			return nullptr;
		}
		return OrvaneValueGetKind(value) == kOrvaneValueArray ? Face(Native(value)->GetArray()[i])
															  : Face(Native(value)->GetDictionary()[i].second);
	}

	const OrvaneValue* OrvaneValueGetKey(const OrvaneValue* value, size_t i)
	{
		if (OrvaneValueGetKind(value) != kOrvaneValueDictionary || i >= OrvaneValueGetCount(value))
		{
			return nullptr;
		}
		// The key at i belongs to the value that OrvaneValueGetElement returns for the same i.
		return Face(Native(value)->GetDictionary()[i].first);
	}

	const OrvaneValue* OrvaneValueFind(const OrvaneValue* dictionary, const char* key)
	{
		if (OrvaneValueGetKind(dictionary) != kOrvaneValueDictionary || key == nullptr)
		{
			return nullptr;
		}
		const Vyr::NativeValue* found = Native(dictionary)->Find(key);
		return found != nullptr ? Face(*found) : nullptr;
	}
}
