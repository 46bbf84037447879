#pragma once

class QLabel;
class QString;

// A plain-text message set in the middle of an empty list, wrapped to its width.
QLabel* centredLabel(const QString& text, const QString& objectName);
