#pragma once

#include "ErrPtnr.h"

#include <memory>

class ErrorDialog;

// ErrPtnr's window: one ErrorDialog, created on the first error and kept until the window
// system closes it. Installed by InstallPresenters.cpp.
class ErrorWindow : public ErrorPresenter
{
public:
    ErrorWindow();
    ~ErrorWindow() override;

    bool canShow() const override;
    bool isShowing() const override;
    std::optional<qint16> show(const ProblemReportData &report, int ContBits) override;
    void discard() override;

    ErrorDialog *dialog() const { return m_dialog.get(); }

    static ErrorWindow &instance();

private:
    std::unique_ptr<ErrorDialog> m_dialog;
    qint16 m_answer = 0;
};
