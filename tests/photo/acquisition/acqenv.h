#pragma once
// What an acquisition window test is given: a program folder with its
// settings file, scripted message boxes, fake still and video sources, the
// program-level state and a picker whose answers the test scripts.

#include "photo/acquisition/acquisitioncontext.h"
#include "photo/acquisition/stillsource.h"
#include "photo/acquisition/videosource.h"
#include "shared/inifile.h"
#include "shared/messages.h"

#include <QDir>
#include <QTemporaryDir>

struct AcqEnv {
    QTemporaryDir exe;
    IniFile ini{exe.filePath(QStringLiteral("Velcora.INI"))};
    ScriptedMessages messages;
    photo::FakeStillSource stills;
    photo::FakeVideoSource video;
    photo::AcquisitionState state;
    // The picker: each call records its captions and takes the next answer
    // (−1 cancels; none left: cancel).
    QList<QStringList> picked;
    QList<int> pickAnswers;

    photo::AcquisitionContext context(int photoDevice = 0, photo::IStillSource* still = nullptr)
    {
        photo::AcquisitionContext c{still ? *still : stills,      video, messages, ini, state,
                                    exe.path() + QLatin1Char('/')};
        c.photoDevice = photoDevice;
        c.pickDevice = [this](QWidget*, const QStringList& captions) {
            picked << captions;
            return pickAnswers.isEmpty() ? -1 : pickAnswers.takeFirst();
        };
        return c;
    }
    // Files in the program folder other than the settings file.
    QStringList files() const
    {
        QStringList names = QDir(exe.path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("Velcora.INI"));
        return names;
    }
};
