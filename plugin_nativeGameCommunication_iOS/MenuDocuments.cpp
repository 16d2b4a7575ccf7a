/*
 * Each call builds a separate store; an absent folder becomes "".
 */
#include "MenuDocuments.h"

std::shared_ptr<KXFileManager> documentsStore(const std::optional<std::string>& folder)
{
    return std::make_shared<KXFileManager>(KXSearchPathDirectory::documents, folder.value_or(""), false);
}
