#pragma once
// Picture files and drops for the main window's tests.

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QWidget>
#include <Qt>


// A one-colour RGB32 picture.
[[nodiscard]] QImage SolidImage(int width, int height, QColor colour);

// Writes a picture file in the format its extension names (bmp, png, jpg, gif
// by the program's own writers); returns the full name.
QString WritePictureFile(const QString& fileName, const QImage& image);

// A window on top of everything, in one colour, standing in for anything the
// user keeps above the picture. Shown and on the screen once constructed.
class Cover : public QWidget {
public:
    Cover(QRect globalRect, QColor colour);
    // Paints the window in another colour; the repaint waits for the event loop.
    void SetColour(QColor colour);
};

// Delivers a drop of local files to the window as the window system does,
// through the window under the drop point. Returns whether the window took it.
bool DropFiles(QWidget& window, const QStringList& names, Qt::DropActions actions = Qt::CopyAction | Qt::LinkAction,
               Qt::DropAction proposed = Qt::CopyAction);

#include <QApplication>
#include <QTimer>
#include <functional>

// Handles the next modal dialog of type T from the event loop: the callback
// fills it in and accepts or rejects it.
template <class T>
void AnswerNextDialog(std::function<void(T*)> answer)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        answer(dialog);
    });
    timer->start();
}

// Runs a program to its end while this program's event loop keeps serving
// requests (the clipboard, say); the test fails unless it exits with 0.
// Returns its standard output.
QByteArray RunServing(const QString& program, const QStringList& arguments, const QByteArray& input = {});
