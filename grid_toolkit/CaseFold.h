#pragma once

#include <QString>

// Case conversion one character at a time, so a text keeps its length and every caret and
// selection position stays valid ("ß" stays "ß"; QString::toUpper would make it "SS").
namespace CaseFold {
int upperCode(int code);
int lowerCode(int code);
QString upper(const QString &text);
}
