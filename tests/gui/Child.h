#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

namespace qc::test {

// The control named `name` under `parent`. A missing control ends the test run with the
// name and the window it was looked for in, instead of a crash on a null pointer.
template <class T> T* Child(const QObject* parent, const QString& name) {
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no control %s of the right type in %s (%s)", qPrintable(name),
               qPrintable(parent->objectName()), parent->metaObject()->className());
    return found;
}

template <class T> T* Child(const QObject* parent, const char* name) {
    return Child<T>(parent, QString::fromLatin1(name));
}

} // namespace qc::test
