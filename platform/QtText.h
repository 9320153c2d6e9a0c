#pragma once
// Our 8-bit strings hold UTF-8; these turn them into Qt's strings and back at a widget's edge.
#include <QString>
#include <string>

inline QString ToQ(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline std::string FromQ(const QString& s) { return s.toUtf8().toStdString(); }
