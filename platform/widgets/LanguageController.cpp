/*
 * Writes the current language's texts into the properties of a Qt form and its children.
 * TranslateForm indexes the objects by name once, then looks up each entry's object and the Qt
 * property that matches, skipping entries that lack either.
 */
#include "platform/widgets/LanguageController.h"

#include <QMetaProperty>
#include <map>

#include "platform/AnsiText.h"
#include "platform/QtText.h"

namespace {
// The writable property that stands for a design property on this object, or null.
const char* QtProperty(const QObject& object, const std::string& property) {
  // Looks at declared properties alone; an unknown name has index -1.
  const auto writable = [&](const char* name) {
    const int index = object.metaObject()->indexOfProperty(name);
    return index >= 0 && object.metaObject()->property(index).isWritable();
  };
  if (SameText(property, "Caption")) {
    // The order matters: a label has both text and the windowTitle inherited from QWidget, and its
    // visible text must win.
    for (const char* name : {"text", "title", "windowTitle"})
      if (writable(name)) return name;
  } else if (SameText(property, "Hint") && writable("toolTip")) {
    return "toolTip";
  }
  return nullptr;
}

// The form and its named descendants by lower-case name; of two with one name the first counts.
std::map<std::string, QObject*> NamedObjects(QWidget& form) {
  std::map<std::string, QObject*> objects;
  // emplace keeps an existing key, so the form, entered first, wins over a child of the same name.
  objects.emplace(LowerCase(FromQ(form.objectName())), &form);
  for (QObject* child : form.findChildren<QObject*>())
    if (!child->objectName().isEmpty())
      objects.emplace(LowerCase(FromQ(child->objectName())), child);
  return objects;
}
}  // namespace

void TranslateForm(QWidget& form, const TLanguageManager& manager) {
  const TLanguageFile* language = manager.Current();
  if (!language) return;
  const std::vector<TLanguageEntry> entries = language->Entries(FromQ(form.objectName()));
  if (entries.empty()) return;
  const std::map<std::string, QObject*> objects = NamedObjects(form);
  // Entries apply in order, so a later one for the same property replaces the earlier.
  for (const TLanguageEntry& e : entries) {
    const auto found = objects.find(LowerCase(e.Component));
    if (found == objects.end()) continue;
    if (const char* name = QtProperty(*found->second, e.Property))
      found->second->setProperty(name, ToQ(e.Text));
  }
}
