#pragma once
#include <string>

namespace tarvok {

class Host;

// Deletes every file and folder that matches the mask ("tv9*", "work/*.*"), folders with all their
// content. Symbolic links are removed as links and never followed. Names beginning with "." are
// left alone. A folder that cannot be removed is reported through host.ShowMessage.
void DeleteFolderTree(const std::string& mask, Host& host);

// The folder part of a path or mask: everything up to and including the last "/" or "\", with
// every "\" turned into "/"; empty when there is no separator.
std::string MaskFolder(const std::string& mask);

}  // namespace tarvok
