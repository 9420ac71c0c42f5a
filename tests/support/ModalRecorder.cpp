/*
 * Puts itself behind the modal seam, keeps each request and lets a replaceable function answer it.
 * The static factories build such functions, which click a button where theirs applies and then
 * return the default answer.
 */
#include "ModalRecorder.h"

#include <QAbstractButton>
#include <QDialog>

ModalRecorder::ModalRecorder(Answer answer) : m_answer(std::move(answer))
{
    // The request is stored before it is answered, so the answer function already finds it in
    // requests(). With no function set, the default applies.
    ModalSeam::setHandler([this](const ModalRequest &request) {
        m_requests << request;
        return m_answer ? m_answer(request) : defaultAnswer(request);
    });
}

ModalRecorder::~ModalRecorder()
{
    // This clears the seam and does not bring back a handler installed earlier, so recorders
    // should not be nested.
    ModalSeam::setHandler({});
}

void ModalRecorder::setAnswer(Answer answer)
{
    m_answer = std::move(answer);
}

QList<ModalRequest> ModalRecorder::of(ModalRequest::Kind kind) const
{
    QList<ModalRequest> matching;
    for (const ModalRequest &r : m_requests) {
        if (r.kind == kind)
            matching << r;
    }
    return matching;
}

int ModalRecorder::defaultAnswer(const ModalRequest &request)
{
    switch (request.kind) {
    case ModalRequest::Kind::MessageBox:
        return ModalSeam::defaultAnswer(request.style);
    case ModalRequest::Kind::Dialog:
        return 0;
    default:
        return 1;
    }
}

ModalRecorder::Answer ModalRecorder::clickOnDialog(const QString &buttonName)
{
    // The name is captured by value because the function outlives this call.
    return [buttonName](const ModalRequest &request) {
        if (request.kind == ModalRequest::Kind::Dialog && request.dialog) {
            if (auto *button = request.dialog->findChild<QAbstractButton *>(buttonName))
                button->click();
        }
        return defaultAnswer(request);
    };
}

ModalRecorder::Answer ModalRecorder::errorDialogAnswer(int answer, std::function<void()> whileShown)
{
    return [answer, whileShown](const ModalRequest &request) {
        if (request.kind == ModalRequest::Kind::Dialog && request.dialog
            && request.dialog->objectName() == QLatin1String("ErrPtnr")) {
            if (whileShown)
                whileShown();
            // Answer 2 looks for the button "cmdContinue2". The visibility is checked after
            // whileShown has run, since that may have closed the dialog.
            auto *button = request.dialog->findChild<QAbstractButton *>(QStringLiteral("cmdContinue")
                                                                        + QString::number(answer));
            if (button && request.dialog->isVisible())
                button->click();
        }
        return defaultAnswer(request);
    };
}
