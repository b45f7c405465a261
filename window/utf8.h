// The program's texts are UTF-8 (the catalogue, the window's fixed texts);
// Qt's strings are not. They cross over here.
#pragma once

#include <QString>

#include <string_view>

inline QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
