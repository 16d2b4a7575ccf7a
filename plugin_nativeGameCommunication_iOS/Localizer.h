// The process-wide table of interface texts sent with each menu request; a text without a
// translation shows its key. Used on the main thread only.
#pragma once

#include <map>
#include <string>

class Localizer {
public:
    Localizer() = default;
    virtual ~Localizer() = default;

    static Localizer& shared();

    virtual const std::map<std::string, std::string>& dictionary() const { return dictionary_; }
    virtual void setDictionary(std::map<std::string, std::string> dictionary) { dictionary_ = std::move(dictionary); }
    virtual std::map<std::string, std::string>& modifyDictionary() { return dictionary_; }

    // Adds every entry; a key already present takes the new translation; nothing is removed.
    virtual void merge(const std::map<std::string, std::string>& entries);
    virtual std::string localize(const std::string& key) const;

private:
    std::map<std::string, std::string> dictionary_;
};
