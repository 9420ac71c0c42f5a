#pragma once

#include "ModalSeam.h"

#include <QList>

#include <functional>

// Answers the modal seam for a test and records every request. Installed for its lifetime.
//
//   ModalRecorder modal(ModalRecorder::errorDialogAnswer(2));   // "E&xit Procedure"
//   ... code that fails ...
//   QCOMPARE(modal.of(ModalRequest::Kind::Dialog).size(), 1);
//
// Default answers: a message box its default button, a dialog nothing (the seam then closes
// it like the window system's close command), shell/clipboard/printer success.
class ModalRecorder
{
public:
    using Answer = std::function<int(const ModalRequest &)>;

    explicit ModalRecorder(Answer answer = {});
    ~ModalRecorder();
    ModalRecorder(const ModalRecorder &) = delete;
    ModalRecorder &operator=(const ModalRecorder &) = delete;

    void setAnswer(Answer answer);
    const QList<ModalRequest> &requests() const { return m_requests; }
    QList<ModalRequest> of(ModalRequest::Kind kind) const;
    void clear() { m_requests.clear(); }

    static int defaultAnswer(const ModalRequest &request);
    // Clicks the error dialog's continuation button `answer` (0..3); `whileShown` runs first,
    // while the dialog is shown (a timer tick during the modal wait, a report action).
    static Answer errorDialogAnswer(int answer, std::function<void()> whileShown = {});
    // Clicks the button with this object name on any dialog; the rest as defaultAnswer.
    static Answer clickOnDialog(const QString &buttonName);

private:
    QList<ModalRequest> m_requests;
    Answer m_answer;
};
