#pragma once
// The language controller of a form: a form that carries one calls TranslateForm when it is
// made, after its widgets exist. The entries of the form's section (the form's object name) are
// applied by object name, letter case aside; the form itself answers to its own name. Caption
// is the text, else the title, else the window title; Hint is the tool tip. Other properties
// and unknown names are left alone, so an outdated language file cannot break a form.
#include <QWidget>

#include "platform/LanguageFile.h"

void TranslateForm(QWidget& form, const TLanguageManager& manager = LangManager());
