#pragma once

// A Lua table captured as a native tree of numbers, strings, booleans, pointers and
// nested dictionaries, to be walked after the Lua stack is gone.

#include <map>
#include <string>
#include <vector>

struct lua_State;

namespace Vyr
{

class DataValue
{
public:
	enum Kind
	{
		kNumber = 0,
		kString = 1,
		kDictionary = 2,
		kPointer = 5,
		kBoolean = 6,
	};

	// The text of a string value; empty for any other value and for null.
	static const std::string& GetString(const DataValue* value);

public:
	explicit DataValue(Kind kind) :
		fKind(kind)
	{
	}
	virtual ~DataValue() {}

	DataValue(const DataValue&) = delete;
	DataValue& operator=(const DataValue&) = delete;

	Kind GetKind() const { return fKind; }
	virtual const void* GetData() const = 0;
	virtual DataValue* Clone() const = 0;

private:
	Kind fKind;
};

class NumberValue : public DataValue
{
public:
	explicit NumberValue(double value) :
		DataValue(kNumber),
		fValue(value)
	{
	}
	const void* GetData() const override { return &fValue; }
	DataValue* Clone() const override { return new NumberValue(fValue); }
	double GetValue() const { return fValue; }

private:
	double fValue;
};

class StringValue : public DataValue
{
public:
	explicit StringValue(std::string value) :
		DataValue(kString),
		fValue(std::move(value))
	{
	}
	const void* GetData() const override { return &fValue; }
	DataValue* Clone() const override { return new StringValue(fValue); }
	const std::string& GetValue() const { return fValue; }

private:
	std::string fValue;
};

class PointerValue : public DataValue
{
public:
	explicit PointerValue(void* value) :
		DataValue(kPointer),
		fValue(value)
	{
	}
	const void* GetData() const override { return &fValue; }
	DataValue* Clone() const override { return new PointerValue(fValue); }
	void* GetValue() const { return fValue; }

private:
	void* fValue;
};

class BooleanValue : public DataValue
{
public:
	explicit BooleanValue(bool value) :
		DataValue(kBoolean),
		fValue(value)
	{
	}
	const void* GetData() const override { return &fValue; }
	DataValue* Clone() const override { return new BooleanValue(fValue); }
	bool GetValue() const { return fValue; }

private:
	bool fValue;
};

class DictionaryValue : public DataValue
{
public:
	typedef std::map<std::string, DataValue*> Map;

	// The key text of a number key: the shortest text that reads back as the same
	// number, so that distinct numbers never share a key.
	static std::string KeyForNumber(double number);

public:
	DictionaryValue();
	// Captures the table at the stack index (negative: relative to the top).
	DictionaryValue(lua_State* L, int index);
	~DictionaryValue() override;

	const void* GetData() const override { return &fMap; }
	DataValue* Clone() const override;

	// A missing key is entered with no value and answers null.
	DataValue* GetValueForKey(const std::string& key);
	std::vector<std::string> GetKeys() const;
	// Takes ownership of the value, replacing an earlier one under the key.
	void Insert(const std::string& key, DataValue* value);

private:
	void Capture(lua_State* L, int index, int depth);

private:
	Map fMap;
};

} // namespace Vyr
