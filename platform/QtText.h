#pragma once
// Our 8-bit strings hold UTF-8; these turn them into Qt's strings and back at a widget's edge.
#include <QString>
#include <string>
#include <string_view>

inline QString ToQ(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
