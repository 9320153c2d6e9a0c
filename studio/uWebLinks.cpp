#include "studio/uWebLinks.h"

#include <QFileInfo>
#include <QUrl>
#include <cstdlib>

#include "platform/ModalSeam.h"
#include "platform/QtText.h"

std::string WebAddress(const std::string& value) {
  const QUrl url(ToQ(value), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "http" && scheme != "https") || url.host().isEmpty()) return {};
  return value;
}

void OpenWebAddress(const std::string& value) {
  const std::string address = WebAddress(value);
  if (!address.empty()) ModalSeam().OpenDocument(address);
}

std::string HelpDocument(const std::string& value) {
  if (value.empty() || !WebAddress(value).empty()) return value;
  const QString text = ToQ(value);
  const QUrl url(text, QUrl::StrictMode);
  const QString path = url.isValid() && url.scheme().toLower() == "file" ? url.toLocalFile() : text;
  return !path.isEmpty() && QFileInfo::exists(path) ? value : std::string();
}

std::string EnvironmentText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}
