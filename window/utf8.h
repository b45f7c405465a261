// The program's texts are UTF-8 (the catalogue, the window's fixed texts,
// the report, the words a screen reader is given); Qt's strings are not.
// Every one crosses over here, as the window and the screen reader's side
// hand it to Qt.
#pragma once

#include <QString>

#include <string_view>

inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
