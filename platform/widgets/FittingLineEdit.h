#pragma once

#include <QLineEdit>

// A box whose size hint holds its whole text (never less than a plain QLineEdit's), so a window
// laid out on it opens wide enough to show a stored value without scrolling it. A shown window
// keeps its size while the text changes; the hint counts when a window is measured.
class FittingLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit FittingLineEdit(QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // The width the box's text and caret take inside the box, as it decides whether to scroll.
    int textNeed() const;
};

// Every line edit of `window` shows the beginning of its text: values set by code put the caret
// at their end, which scrolls a box narrower than its value to that end.
void showTextBeginnings(QWidget &window);
