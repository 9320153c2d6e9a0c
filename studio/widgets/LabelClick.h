#pragma once
// A click on a label that serves as a link: a left-button release inside the label runs the
// handler, guarded like every connection.
#include <QLabel>
#include <functional>

void ConnectLabelClick(QLabel* label, std::function<void()> handler);
