// The typed value of one preference: a boolean, an integer of 8 to 64 bits, a float,
// a double or a shared text, with conversions between kinds that report failures.
#pragma once

#include "Core/Vyr_OperationResult.h"
#include "Core/Vyr_SharedPtr.h"

#include <cstdint>
#include <locale>
#include <string>
#include <vector>

struct lua_State;

namespace Vyr
{

class PreferenceValue
{
public:
	enum Type : int32_t
	{
		kTypeBoolean = 0,
		kTypeSignedInt8,
		kTypeSignedInt16,
		kTypeSignedInt32,
		kTypeSignedInt64,
		kTypeUnsignedInt8,
		kTypeUnsignedInt16,
		kTypeUnsignedInt32,
		kTypeUnsignedInt64,
		kTypeFloatSingle,
		kTypeFloatDouble,
		kTypeString,
	};

	// The kinds a receiver accepts, kept distinct and in ascending order.
	class TypeSet
	{
	public:
		TypeSet();
		TypeSet(const TypeSet& other) = default;
		TypeSet& operator=(const TypeSet& other) = default;
		virtual ~TypeSet();

		void Add(Type type);
		void Remove(Type type);
		void Clear();
		bool Contains(Type type) const;
		int GetCount() const;
		TypedResult<Type> GetByIndex(int index) const;
		bool HasIntegerType() const;
		bool HasFloatingPointType() const;

	private:
		std::vector<Type> fTypes;
	};

	PreferenceValue();
	PreferenceValue(bool value);
	PreferenceValue(int8_t value);
	PreferenceValue(int16_t value);
	PreferenceValue(int32_t value);
	PreferenceValue(int64_t value);
	PreferenceValue(uint8_t value);
	PreferenceValue(uint16_t value);
	PreferenceValue(uint32_t value);
	PreferenceValue(uint64_t value);
	PreferenceValue(float value);
	PreferenceValue(double value);
	PreferenceValue(const char* text);
	PreferenceValue(const SharedPtr<std::string>& text);
	PreferenceValue(const PreferenceValue& other);
	PreferenceValue& operator=(const PreferenceValue& other);
	virtual ~PreferenceValue();

	Type GetType() const { return fType; }

	TypedResult<bool> ToBoolean() const;
	TypedResult<int8_t> ToSignedInt8() const;
	TypedResult<int16_t> ToSignedInt16() const;
	TypedResult<int32_t> ToSignedInt32() const;
	TypedResult<int64_t> ToSignedInt64() const;
	TypedResult<uint8_t> ToUnsignedInt8() const;
	TypedResult<uint16_t> ToUnsignedInt16() const;
	TypedResult<uint32_t> ToUnsignedInt32() const;
	TypedResult<uint64_t> ToUnsignedInt64() const;
	TypedResult<float> ToFloat() const;
	TypedResult<double> ToDouble() const;
	TypedResult<SharedPtr<std::string>> ToString() const;
	TypedResult<SharedPtr<std::string>> ToStringWithLocale(const std::locale& locale) const;

	TypedResult<PreferenceValue> ToValueType(Type type) const;
	TypedResult<PreferenceValue> ToAcceptedType(const TypeSet& acceptedTypes) const;

	static TypedResult<PreferenceValue> From(lua_State* L, int index);

	bool Equals(const PreferenceValue& other) const;
	bool NotEquals(const PreferenceValue& other) const { return !Equals(other); }
	bool operator==(const PreferenceValue& other) const { return Equals(other); }
	bool operator!=(const PreferenceValue& other) const { return !Equals(other); }

	// The name failure messages use for a kind ("type" for an unknown one).
	static const char* GetTypeName(Type type);

private:
	// Calls visit with the stored number of an integer kind, in its own type, and answers
	// true; answers false, calling nothing, for the other kinds.
	template <typename F>
	bool VisitInteger(F&& visit) const
	{
		switch (fType)
		{
		case kTypeSignedInt8:
			visit(fValue.fSignedInt8);
			return true;
		case kTypeSignedInt16:
			visit(fValue.fSignedInt16);
			return true;
		case kTypeSignedInt32:
			visit(fValue.fSignedInt32);
			return true;
		case kTypeSignedInt64:
			visit(fValue.fSignedInt64);
			return true;
		case kTypeUnsignedInt8:
			visit(fValue.fUnsignedInt8);
			return true;
		case kTypeUnsignedInt16:
			visit(fValue.fUnsignedInt16);
			return true;
		case kTypeUnsignedInt32:
			visit(fValue.fUnsignedInt32);
			return true;
		case kTypeUnsignedInt64:
			visit(fValue.fUnsignedInt64);
			return true;
		default:
			return false;
		}
	}

	template <typename T>
	TypedResult<T> ToInteger(Type target) const;
	template <typename T>
	TypedResult<T> ToFloatingPoint(Type target) const;

	Type fType;
	union
	{
		bool fBoolean;
		int8_t fSignedInt8;
		int16_t fSignedInt16;
		int32_t fSignedInt32;
		int64_t fSignedInt64;
		uint8_t fUnsignedInt8;
		uint16_t fUnsignedInt16;
		uint32_t fUnsignedInt32;
		uint64_t fUnsignedInt64;
		float fFloat;
		double fDouble;
	} fValue;
	SharedPtr<std::string> fText;
};

} // namespace Vyr
