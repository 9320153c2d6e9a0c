#include "studio/uWebLinks.h"

#include <QUrl>
#include <cstdlib>

#include "platform/ModalSeam.h"

std::string WebAddress(const std::string& value) {
  const QUrl url(QString::fromUtf8(value.c_str()), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return {};
  return value;
}

void OpenWebAddress(const std::string& value) {
  const std::string address = WebAddress(value);
  if (!address.empty()) ModalSeam().OpenDocument(address);
}

std::string EnvironmentText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
