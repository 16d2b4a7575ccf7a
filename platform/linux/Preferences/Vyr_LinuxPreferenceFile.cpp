/*
 * Converts categories of typed preferences to text and back, and exchanges that text with the
 * disk. Encode and Decode mirror each other value by value, so a change to one side needs its
 * counterpart in the other. Read and WriteAtomically handle plain text and know nothing of the
 * format. WriteAtomically and RemoveAbandonedTemporaries cooperate through an flock on the
 * temporary file, where an unlocked file counts as abandoned. Failures that are reported come back
 * as false with a sentence in reason.
 */
#include "linux/Preferences/Vyr_LinuxPreferenceFile.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <limits>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace Vyr
{

const char LinuxPreferenceFile::kHeader[] = "ORVANE-PREFERENCES 1";

namespace
{

using Json = nlohmann::json;
using Type = PreferenceValue::Type;

// The part of kHeader before the version number. The two must keep agreeing, because Decode uses
// this prefix to tell a foreign file from one of another version.
constexpr char kHeaderName[] = "ORVANE-PREFERENCES ";
constexpr char kHexDigits[] = "0123456789abcdef";

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text)
{
	const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
	const size_t size = text.size();
	size_t i = 0;
	while (i < size)
	{
		const unsigned char lead = bytes[i];
		size_t length = 0;
		// These bounds hold for the second byte of a sequence; later bytes always range from 0x80
		// to 0xBF.
		unsigned char low = 0x80, high = 0xBF;
		if (lead < 0x80)
		{
			++i;
			continue;
		}
		else if (lead >= 0xC2 && lead <= 0xDF)
		{
			length = 2;
		}
		else if (lead >= 0xE0 && lead <= 0xEF)
		{
			length = 3;
			// After 0xE0 a second byte below 0xA0 would be an overlong form, and after 0xED one
			// above 0x9F would be a surrogate.
			low = lead == 0xE0 ? 0xA0 : 0x80;
			high = lead == 0xED ? 0x9F : 0xBF;
		}
		else if (lead >= 0xF0 && lead <= 0xF4)
		{
			length = 4;
			// After 0xF0 a second byte below 0x90 would be overlong, and after 0xF4 one above 0x8F
			// would pass U+10FFFF.
			low = lead == 0xF0 ? 0x90 : 0x80;
			high = lead == 0xF4 ? 0x8F : 0xBF;
		}
		else
		{
			return false;
		}
		// The length test comes first, so that a sequence cut off at the end of the text is
		// refused before its missing bytes are read.
		if (i + length > size || bytes[i + 1] < low || bytes[i + 1] > high)
		{
			return false;
		}
		for (size_t k = 2; k < length; ++k)
		{
			if (bytes[i + k] < 0x80 || bytes[i + k] > 0xBF)
			{
				return false;
			}
		}
		i += length;
	}
	return true;
}

// Text that is not UTF-8 is kept byte for byte as {"hex": "..."}.
Json EncodeText(const std::string& text)
{
	// The JSON library throws when it dumps a string that is not UTF-8, so such text must not
	// reach it. The single byte 0xFF becomes {"hex": "ff"}.
	if (IsValidUtf8(text))
	{
		return text;
	}
	std::string hex;
	hex.reserve(text.size() * 2);
	for (unsigned char byte : text)
	{
		hex.push_back(kHexDigits[byte >> 4]);
		hex.push_back(kHexDigits[byte & 0xF]);
	}
	return Json{{"hex", hex}};
}

// Accepts just the lower-case digits that EncodeText writes; -1 marks anything else.
int HexValue(char c)
{
	if (c >= '0' && c <= '9')
	{
		return c - '0';
	}
	if (c >= 'a' && c <= 'f')
	{
		return c - 'a' + 10;
	}
	return -1;
}

bool DecodeText(const Json& json, std::string& text)
{
	if (json.is_string())
	{
		text = json.get_ref<const std::string&>();
		return true;
	}
	// An object must hold "hex" and nothing more, so a value with extra members is refused instead
	// of being partly read.
	if (!json.is_object() || json.size() != 1 || !json.contains("hex") || !json["hex"].is_string())
	{
		return false;
	}
	const std::string& hex = json["hex"].get_ref<const std::string&>();
	if (hex.size() % 2 != 0)
	{
		return false;
	}
	text.clear();
	for (size_t i = 0; i < hex.size(); i += 2)
	{
		const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
		if (high < 0 || low < 0)
		{
			return false;
		}
		text.push_back(static_cast<char>(high * 16 + low));
	}
	return true;
}

// JSON has no NaN or infinities; those are written as text.
template <typename F>
Json EncodeFloatingPoint(F value)
{
	// The library would dump these values as null, which DecodeFloatingPoint does not accept.
	if (std::isnan(value))
	{
		return "nan";
	}
	if (std::isinf(value))
	{
		return value > 0 ? "inf" : "-inf";
	}
	// Widening a float to double is exact, so the cast back in DecodeValue gives the same float.
	return static_cast<double>(value);
}

bool DecodeFloatingPoint(const Json& json, double& value)
{
	if (json.is_number())
	{
		value = json.get<double>();
		return true;
	}
	if (!json.is_string())
	{
		return false;
	}
	const std::string& text = json.get_ref<const std::string&>();
	if (text == "nan")
	{
		value = std::numeric_limits<double>::quiet_NaN();
	}
	else if (text == "inf" || text == "-inf")
	{
		value = text == "inf" ? HUGE_VAL : -HUGE_VAL;
	}
	else
	{
		return false;
	}
	return true;
}

// Reads an integer in the library's own signedness and accepts it if T can hold it. A stored 200
// is taken for uint8_t but refused for int8_t, where a plain cast would give -56.
template <typename T>
bool DecodeInteger(const Json& json, PreferenceValue& value)
{
	T result = 0;
	// Tested first because is_number_integer is also true for unsigned numbers, and those above
	// the int64_t maximum would not survive the signed branch.
	if (json.is_number_unsigned())
	{
		const uint64_t stored = json.get<uint64_t>();
		if (!std::in_range<T>(stored))
		{
			return false;
		}
		result = static_cast<T>(stored);
	}
	else if (json.is_number_integer())
	{
		const int64_t stored = json.get<int64_t>();
		if (!std::in_range<T>(stored))
		{
			return false;
		}
		result = static_cast<T>(stored);
	}
	else
	{
		return false;
	}
	value = PreferenceValue(result);
	return true;
}

// Integers are widened to 64 bits here; their real width is kept by the type code that Encode
// writes beside the value and DecodeValue switches on.
Json EncodeValue(const PreferenceValue& value)
{
	switch (value.GetType())
	{
	case PreferenceValue::kTypeBoolean:
		return value.ToBoolean().GetValue();
	case PreferenceValue::kTypeSignedInt8:
	case PreferenceValue::kTypeSignedInt16:
	case PreferenceValue::kTypeSignedInt32:
	case PreferenceValue::kTypeSignedInt64:
		return value.ToSignedInt64().GetValue();
	case PreferenceValue::kTypeUnsignedInt8:
	case PreferenceValue::kTypeUnsignedInt16:
	case PreferenceValue::kTypeUnsignedInt32:
	case PreferenceValue::kTypeUnsignedInt64:
		return value.ToUnsignedInt64().GetValue();
	case PreferenceValue::kTypeFloatSingle:
		return EncodeFloatingPoint(value.ToFloat().GetValue());
	case PreferenceValue::kTypeFloatDouble:
		return EncodeFloatingPoint(value.ToDouble().GetValue());
	case PreferenceValue::kTypeString:
		return EncodeText(*value.ToString().GetValue());
	}
	// Reached for a type outside the cases above; DecodeValue refuses null for each type it knows.
	return nullptr;
}

bool DecodeValue(Type type, const Json& json, PreferenceValue& value)
{
	double number = 0;
	std::string text;
	switch (type)
	{
	case PreferenceValue::kTypeBoolean:
		if (!json.is_boolean())
		{
			return false;
		}
		value = PreferenceValue(json.get<bool>());
		return true;
	case PreferenceValue::kTypeSignedInt8:
		return DecodeInteger<int8_t>(json, value);
	case PreferenceValue::kTypeSignedInt16:
		return DecodeInteger<int16_t>(json, value);
	case PreferenceValue::kTypeSignedInt32:
		return DecodeInteger<int32_t>(json, value);
	case PreferenceValue::kTypeSignedInt64:
		return DecodeInteger<int64_t>(json, value);
	case PreferenceValue::kTypeUnsignedInt8:
		return DecodeInteger<uint8_t>(json, value);
	case PreferenceValue::kTypeUnsignedInt16:
		return DecodeInteger<uint16_t>(json, value);
	case PreferenceValue::kTypeUnsignedInt32:
		return DecodeInteger<uint32_t>(json, value);
	case PreferenceValue::kTypeUnsignedInt64:
		return DecodeInteger<uint64_t>(json, value);
	case PreferenceValue::kTypeFloatSingle:
		if (!DecodeFloatingPoint(json, number))
		{
			return false;
		}
		value = PreferenceValue(static_cast<float>(number));
		return true;
	case PreferenceValue::kTypeFloatDouble:
		if (!DecodeFloatingPoint(json, number))
		{
			return false;
		}
		value = PreferenceValue(number);
		return true;
	case PreferenceValue::kTypeString:
		if (!DecodeText(json, text))
		{
			return false;
		}
		value = PreferenceValue(SharedPtr<std::string>(new std::string(std::move(text))));
		return true;
	}
	return false;
}

bool DecodeEntries(
	const std::string& category, const Json& entries, LinuxPreferenceFile::Values& values, std::string& reason)
{
	if (!entries.is_array())
	{
		reason = "category '" + category + "' is not a list of entries";
		return false;
	}
	for (const Json& entry : entries)
	{
		std::string key;
		// Three members with these three names leave no room for an unknown one. The key is
		// decoded here so that the messages below can name it.
		if (!entry.is_object() || entry.size() != 3 || !entry.contains("key") || !entry.contains("type") ||
			!entry.contains("value") || !DecodeText(entry["key"], key))
		{
			reason = "category '" + category + "' holds a malformed entry";
			return false;
		}
		const Json& type = entry["type"];
		PreferenceValue value;
		// The range is checked before the cast to Type, with kTypeBoolean taken as the lowest code
		// and kTypeString as the highest.
		if (!type.is_number_integer() || type.get<int64_t>() < PreferenceValue::kTypeBoolean ||
			type.get<int64_t>() > PreferenceValue::kTypeString ||
			!DecodeValue(static_cast<Type>(type.get<int64_t>()), entry["value"], value))
		{
			reason = "preference '" + key + "' has an invalid type or value";
			return false;
		}
		// The library keeps entries as list items, so duplicates reach this point. One key can
		// also come in two spellings: "ab" and {"hex": "6162"} decode to the same text.
		if (!values.emplace(key, value).second)
		{
			reason = "preference '" + key + "' appears twice";
			return false;
		}
	}
	return true;
}

std::string ErrnoText(const char* what, const std::string& path, int error)
{
	return std::string(what) + " '" + path + "': " + std::strerror(error);
}

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped,
// and a signal merely repeats the call. On false, errno still tells the cause.
bool WriteAll(int descriptor, const std::string& contents)
{
	size_t written = 0;
	while (written < contents.size())
	{
		const ssize_t count = ::write(descriptor, contents.data() + written, contents.size() - written);
		if (count < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			return false;
		}
		written += static_cast<size_t>(count);
	}
	return true;
}

// The name of one of mkostemp's files for the pattern path + ".XXXXXX".
bool IsTemporaryName(const std::string& name, const std::string& prefix)
{
	// The prefix ends with a dot and six characters replace the Xs. For the prefix "a." the name
	// "a.Ab12Cd" matches, while "a.bak" is too short and stays untouched.
	if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
	{
		return false;
	}
	for (size_t i = prefix.size(); i < name.size(); ++i)
	{
		if (!std::isalnum(static_cast<unsigned char>(name[i])))
		{
			return false;
		}
	}
	return true;
}

// A new temporary file beside the path, locked; -1 with errno on failure. When a start's
// clean-up removed the file before it was locked, another is made.
int NewLockedTemporary(const std::string& path, std::string& temporary)
{
	for (;;)
	{
		// Rebuilt on each round, because mkostemp overwrites the Xs with the name it chose.
		temporary = path + ".XXXXXX";
		const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
		if (descriptor < 0)
		{
			return -1;
		}
		int locked;
		do
		{
			locked = ::flock(descriptor, LOCK_EX);
		} while (locked != 0 && errno == EINTR);
		struct stat status;
		if (locked != 0 || ::fstat(descriptor, &status) != 0)
		{
			// close and unlink may change errno, which the caller reads for its message.
			const int error = errno;
			::close(descriptor);
			::unlink(temporary.c_str());
			errno = error;
			return -1;
		}
		// Between mkostemp and flock another process may have locked and unlinked the file. It
		// then has no name left to rename, so the loop starts again; once the lock is held here,
		// the clean-up passes the file over.
		if (status.st_nlink > 0)
		{
			return descriptor;
		}
		::close(descriptor);
	}
}

} // namespace

// Both maps are sorted, so equal contents give equal text.
std::string LinuxPreferenceFile::Encode(const Categories& categories)
{
	Json document = Json::object();
	for (const auto& [category, values] : categories)
	{
		Json entries = Json::array();
		for (const auto& [key, value] : values)
		{
			entries.push_back(Json{
				{"key", EncodeText(key)}, {"type", static_cast<int>(value.GetType())}, {"value", EncodeValue(value)}});
		}
		document[category] = std::move(entries);
	}
	return std::string(kHeader) + "\n" + document.dump(1, '\t') + "\n";
}

bool LinuxPreferenceFile::Decode(const std::string& text, Categories& categories, std::string& reason)
{
	const size_t lineEnd = text.find('\n');
	const std::string header = text.substr(0, lineEnd);
	// The prefix is compared before the whole line to give the fitting reason: "ORVANE-PREFERENCES
	// 2" is reported as unsupported version '2', and other text as no preference store.
	if (header.compare(0, sizeof(kHeaderName) - 1, kHeaderName) != 0)
	{
		reason = "not a preference store (its first line is not \"" + std::string(kHeader) + "\")";
		return false;
	}
	if (header != kHeader)
	{
		reason = "unsupported format version '" + header.substr(sizeof(kHeaderName) - 1) + "'";
		return false;
	}
	if (lineEnd == std::string::npos)
	{
		reason = "the file ends after its header (truncated)";
		return false;
	}
	// The last argument turns exceptions off, so damaged JSON yields a discarded value, tested
	// next.
	const Json document =
		Json::parse(text.begin() + static_cast<std::ptrdiff_t>(lineEnd) + 1, text.end(), nullptr, false);
	if (document.is_discarded())
	{
		reason = "the contents are not complete JSON (truncated or damaged)";
		return false;
	}
	if (!document.is_object())
	{
		reason = "the contents are not a table of categories";
		return false;
	}
	// Filled apart from the result, so that a failure halfway leaves the caller's categories
	// unchanged.
	Categories decoded;
	for (const auto& [category, entries] : document.items())
	{
		if (!DecodeEntries(category, entries, decoded[category], reason))
		{
			return false;
		}
	}
	categories = std::move(decoded);
	return true;
}

bool LinuxPreferenceFile::Read(const std::string& path, bool& exists, std::string& contents, std::string& reason)
{
	// True with exists still false means that there is no file; contents is then left as it was.
	exists = false;
	const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (descriptor < 0)
	{
		// No file, or a file where a folder of the path should be: nothing is stored there.
		if (errno == ENOENT || errno == ENOTDIR)
		{
			return true;
		}
		reason = ErrnoText("cannot open", path, errno);
		return false;
	}
	exists = true;
	contents.clear();
	char buffer[65536];
	for (;;)
	{
		const ssize_t count = ::read(descriptor, buffer, sizeof(buffer));
		if (count < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			reason = ErrnoText("cannot read", path, errno);
			::close(descriptor);
			return false;
		}
		if (count == 0)
		{
			break;
		}
		contents.append(buffer, static_cast<size_t>(count));
	}
	::close(descriptor);
	return true;
}

void LinuxPreferenceFile::RemoveAbandonedTemporaries(const std::string& path)
{
	const size_t slash = path.rfind('/');
	// Splits the path as WriteAtomically does, so that both look in the same folder: "/d/p" gives
	// "/d" and "p.", "/p" gives "/", and a bare "p" gives ".".
	const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
	const std::string prefix = path.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
	DIR* directory = ::opendir(folder.c_str());
	if (directory == nullptr)
	{
		return;
	}
	while (const dirent* entry = ::readdir(directory))
	{
		const std::string name = entry->d_name;
		if (!IsTemporaryName(name, prefix))
		{
			continue;
		}
		const std::string file = folder + "/" + name;
		// O_NOFOLLOW keeps a symbolic link with a matching name from being opened.
		const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
		if (descriptor < 0)
		{
			continue;
		}
		// A write in progress holds its file locked; an interrupted one holds nothing.
		if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
		{
			::unlink(file.c_str());
		}
		::close(descriptor);
	}
	::closedir(directory);
}

bool LinuxPreferenceFile::WriteAtomically(const std::string& path, const std::string& contents, std::string& reason)
{
	const size_t slash = path.rfind('/');
	const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
	std::string temporary;
	// The file must lie beside the path, since rename cannot move it across file systems.
	const int descriptor = NewLockedTemporary(path, temporary);
	if (descriptor < 0)
	{
		reason = ErrnoText("cannot create a temporary file beside", path, errno);
		return false;
	}
	int error = 0;
	// Names the first step that failed and stays null while all went well; errno is copied along
	// with it because later calls may overwrite it.
	const char* step = nullptr;
	const std::string* subject = &temporary;
	if (!WriteAll(descriptor, contents))
	{
		error = errno;
		step = "cannot write";
	}
	else if (::fsync(descriptor) != 0)
	{
		error = errno;
		step = "cannot flush";
	}
	if (!step && ::rename(temporary.c_str(), path.c_str()) != 0)
	{
		error = errno;
		step = "cannot replace";
		subject = &path;
	}
	// Closing gives up the lock, so it waits until after the rename. Before that, a clean-up could
	// take the unlocked file for an abandoned one and delete it.
	if (::close(descriptor) != 0 && !step)
	{
		error = errno;
		step = "cannot close";
	}
	if (step)
	{
		::unlink(temporary.c_str());
		reason = ErrnoText(step, *subject, error);
		return false;
	}
	// The rename itself must reach the disk too.
	const int folderDescriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
	// The new file is already in place here, so a folder that cannot be opened does not turn the
	// write into a failure.
	if (folderDescriptor >= 0)
	{
		::fsync(folderDescriptor);
		::close(folderDescriptor);
	}
	return true;
}

} // namespace Vyr
