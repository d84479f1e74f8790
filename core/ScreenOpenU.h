#pragma once
// Menus open their screens through openers registered by other folders. An
// error while a screen opens or runs is reported under the menu, which
// stays open.

#include <functional>

class QWidget;

// Runs `open`; an exception is shown as an error box under `owner`.
void RunScreenOpener(QWidget *owner, const std::function<void()> &open);
