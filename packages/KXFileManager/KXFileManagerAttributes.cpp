/*
 * Reads and changes the metadata of stored files: the platform's attributes and the named extended
 * attributes. Overloads taking an enumerator, text or a date convert their arguments and hand over
 * to the ones taking a name and bytes, which check the path and call KXUserAttributes. The
 * encryption key and last access date are ordinary extended attributes under fixed names; read(),
 * append() and stamp() in the store depend on them.
 */
#include "KXFileManager.h"

#include "KXISO8601.h"
#include "KXUserAttributes.h"
#include "QDUTF8.h"

// The comparison is case-sensitive: "encryptionkey" gives nullopt.
std::optional<KXFileManager::ExtendedAttribute> KXFileManager::ExtendedAttribute::fromRawValue(std::string_view rawValue)
{
    if (rawValue == "EncryptionKey")
        return ExtendedAttribute { encryptionKey };
    if (rawValue == "LastAccessDate")
        return ExtendedAttribute { lastAccessDate };
    return std::nullopt;
}

std::string KXFileManager::ExtendedAttribute::rawValue() const
{
    // Whatever is not encryptionKey becomes "LastAccessDate", so a new enumerator needs its own
    // branch here and in fromRawValue, or it would share that attribute.
    return value == encryptionKey ? "EncryptionKey" : "LastAccessDate";
}

KXFileAttributeDictionary KXFileManager::attributesDictionary(const std::string& file) const
{
    return KXFileAttributes::dictionary(target(file).string());
}

KXFileManager::FileAttributes KXFileManager::attributes(const std::string& file) const
{
    // Goes through the virtual attributesDictionary, so an override of that also shapes this
    // result.
    return FileAttributes(attributesDictionary(file));
}

// The path is used as given, without the check against a base folder.
KXFileManager::FileAttributes KXFileManager::attributesAtPath(const std::string& path)
{
    return FileAttributes(KXFileAttributes::dictionary(path));
}

std::vector<std::string> KXFileManager::extendedAttributeList(const std::string& file) const
{
    return KXUserAttributes::list(target(file));
}

// Lists the names, then fetches the values one by one. An exception from any fetch ends the call
// and discards the values gathered so far.
std::map<std::string, Data> KXFileManager::extendedAttributes(const std::string& file) const
{
    std::map<std::string, Data> values;
    for (const std::string& name : extendedAttributeList(file))
        values[name] = extendedAttribute(name, file);
    return values;
}

Data KXFileManager::extendedAttribute(ExtendedAttribute name, const std::string& file) const
{
    return extendedAttribute(name.rawValue(), file);
}

Data KXFileManager::extendedAttribute(const std::string& name, const std::string& file) const
{
    return KXUserAttributes::get(target(file), name);
}

// The bytes must be UTF-8 as a whole; otherwise the call throws utf8EncodingError and returns no
// part of them.
std::string KXFileManager::extendedAttributeString(const std::string& name, const std::string& file) const
{
    const Data bytes = extendedAttribute(name, file);
    std::string text(bytes.begin(), bytes.end());
    if (!isValidUTF8(text))
        throw KXFileManagerError(KXFileManagerError::utf8EncodingError, "\"" + name + "\" of \"" + file + "\" is not UTF-8 text");
    return text;
}

void KXFileManager::setExtendedAttribute(ExtendedAttribute name, const Data& value, const std::string& file)
{
    setExtendedAttribute(name.rawValue(), value, file);
}

void KXFileManager::setExtendedAttribute(const std::string& name, const Data& value, const std::string& file)
{
    // The other setters, including those for the date and the key, end up here, so this one test
    // applies the write switch to them all.
    requireWriteEnabled();
    KXUserAttributes::set(target(file), name, value);
}

void KXFileManager::setExtendedAttribute(const std::string& name, const std::string& string, const std::string& file)
{
    // Checked before the write switch, so invalid text is reported as utf8EncodingError even while
    // writing is disabled.
    if (!isValidUTF8(string))
        throw KXFileManagerError(KXFileManagerError::utf8EncodingError, "the text for \"" + name + "\" is not valid UTF-8");
    setExtendedAttribute(name, Data(string.begin(), string.end()), file);
}

void KXFileManager::removeExtendedAttribute(ExtendedAttribute name, const std::string& file)
{
    removeExtendedAttribute(name.rawValue(), file);
}

void KXFileManager::removeExtendedAttribute(const std::string& name, const std::string& file)
{
    KXUserAttributes::remove(target(file), name);
}

void KXFileManager::setLastAccessDate(std::optional<Date> date, const std::string& file)
{
    const std::string text = KXISO8601::format(date.value_or(std::chrono::system_clock::now()));
    setExtendedAttribute(ExtendedAttribute { ExtendedAttribute::lastAccessDate }, Data(text.begin(), text.end()), file);
}

// Gives nullopt for a refused path, an unreadable attribute or bytes that are not UTF-8, so a
// caller needs no exception handling but cannot learn the cause.
std::optional<Date> KXFileManager::lastAccessDate(const std::string& file) const
{
    try {
        const Data bytes = extendedAttribute(ExtendedAttribute { ExtendedAttribute::lastAccessDate }, file);
        const std::string text(bytes.begin(), bytes.end());
        if (!isValidUTF8(text))
            return std::nullopt;
        return KXISO8601::parse(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void KXFileManager::setEncryptionKey(const Data& key, const std::string& file)
{
    setExtendedAttribute(ExtendedAttribute { ExtendedAttribute::encryptionKey }, key, file);
}

// Turns the exception of a failed lookup into nullopt. That lets append() ask about a file that
// does not exist yet and go on to create it.
std::optional<Data> KXFileManager::encryptionKey(const std::string& file) const
{
    try {
        return extendedAttribute(ExtendedAttribute { ExtendedAttribute::encryptionKey }, file);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Tests only that a key can be fetched; neither the key nor the content is examined, and no
// provider is needed.
bool KXFileManager::isEncrypted(const std::string& file) const
{
    return encryptionKey(file).has_value();
}
