/*
 * Shows the decoded frames of an AVI file one after the other, driven by a timer. open() loads the
 * whole movie, play() sets the frame range and the repeat count, and each timer tick runs
 * advance(), which moves on through showFrame(); that schedules a repaint, and paintEvent() draws
 * the current frame. While m_current is -1, frame() gives a null image and nothing is painted.
 */
#include "AnimationControl.h"

#include "RuntimeError.h"

#include <QFileInfo>
#include <QPainter>

AnimationControl::AnimationControl(QWidget *parent) : QWidget(parent)
{
    m_timer.setTimerType(Qt::CoarseTimer);
    connect(&m_timer, &QTimer::timeout, this, &AnimationControl::advance);
}

void AnimationControl::setCenter(bool on)
{
    m_center = on;
    update();
}

void AnimationControl::open(const QString &fileName)
{
    // Closing first leaves the control empty when one of the checks below throws.
    close();
    if (!QFileInfo(fileName).isFile())
        throw RuntimeError(FileNotFound, QStringLiteral("File not found: '") + fileName + u'\'',
                           QStringLiteral("AnimationControl"));
    AviReadResult result = AviReader::readFile(fileName);
    if (!result.ok)
        throw RuntimeError(InvalidFileFormat, QStringLiteral("Unable to open AVI file: ") + result.error,
                           QStringLiteral("AnimationControl"));
    m_movie = std::move(result.movie);
    m_fileName = fileName;
    if (m_autoPlay)
        play();
    else
        showFrame(0);
}

void AnimationControl::play(int repeat, int from, int to)
{
    if (!isOpen())
        return;
    const int last = frameCount() - 1;
    m_from = qBound(0, from, last);
    // Needs m_from already clamped, as its lower bound: with 10 frames, from 12 and to 3 both
    // become 9.
    m_to = to < 0 ? last : qBound(m_from, to, last);
    m_repeatsLeft = repeat > 0 ? repeat : -1;
    showFrame(m_from);
    if (m_to > m_from) // a single picture needs no timer
        m_timer.start(m_movie.frameIntervalMs);
}

void AnimationControl::stop()
{
    m_timer.stop();
}

void AnimationControl::close()
{
    m_timer.stop();
    m_movie = AviMovie();
    m_fileName.clear();
    m_current = -1;
    update();
}

QImage AnimationControl::frame(int index) const
{
    return index >= 0 && index < frameCount() ? m_movie.frames.at(index) : QImage();
}

QSize AnimationControl::sizeHint() const
{
    return isOpen() ? QSize(m_movie.width, m_movie.height) : QSize(32, 32);
}

void AnimationControl::showFrame(int index)
{
    m_current = index;
    update();
    emit frameChanged(index);
}

void AnimationControl::advance()
{
    if (!isOpen()) {
        m_timer.stop();
        return;
    }
    if (m_current < m_to) {
        showFrame(m_current + 1);
        return;
    }
    // A count of 2 drops to 1 after the first pass and to 0 after the second, which stops on the
    // last frame; -1 is left alone and so repeats until stopped.
    if (m_repeatsLeft > 0)
        --m_repeatsLeft;
    if (m_repeatsLeft == 0) {
        m_timer.stop();
        return;
    }
    showFrame(m_from);
}

void AnimationControl::paintEvent(QPaintEvent *)
{
    const QImage image = frame(m_current);
    if (image.isNull())
        return;
    QPainter painter(this);
    QPoint at(0, 0);
    if (m_center)
        at = QPoint((width() - image.width()) / 2, (height() - image.height()) / 2);
    painter.drawImage(at, image);
}
