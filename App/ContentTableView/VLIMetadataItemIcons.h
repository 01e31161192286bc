#pragma once
// The small pictures of a row's metadata items, flag and note controls and
// project types and statuses: our own drawings, made with QPainter as
// template images (only their alpha counts; the views tint them in the
// colour of their display style). Each is drawn once per process, at twice
// the point size for sharp edges on scaled screens, under its name.
//
// GUI thread only.

#include <QImage>
#include <QString>
#include <QStringList>

namespace velloc {

class VLIMetadataItemIcons {
public:
    // The side of every icon, in points.
    static constexpr int IconSize = 14;

    // The image of a name below; a null image (logged once) for any other name.
    static QImage imageNamed(const QString& name);
    // Every name that has an image.
    static QStringList names();
    static bool hasImageNamed(const QString& name);
};

// Names of the images.
inline const QString VLIIconProject = QStringLiteral("metadata.project");
inline const QString VLIIconTags = QStringLiteral("metadata.tags");
inline const QString VLIIconEstimate = QStringLiteral("metadata.estimate");
inline const QString VLIIconDefer = QStringLiteral("metadata.defer");
inline const QString VLIIconPlanned = QStringLiteral("metadata.planned");
inline const QString VLIIconDue = QStringLiteral("metadata.due");
inline const QString VLIIconCompleted = QStringLiteral("metadata.completed");
inline const QString VLIIconRepeat = QStringLiteral("metadata.repeat");
inline const QString VLIIconNotification = QStringLiteral("metadata.notification");
inline const QString VLIIconFlag = QStringLiteral("metadata.flag");
inline const QString VLIIconFlagFilled = QStringLiteral("metadata.flag.filled");
inline const QString VLIIconNoteEmpty = QStringLiteral("metadata.note.empty");
inline const QString VLIIconNoteText = QStringLiteral("metadata.note.text");
inline const QString VLIIconNoteTextWithAttachment = QStringLiteral("metadata.note.attachment");
inline const QString VLIIconProjectUndefined = QStringLiteral("project.undefined");
inline const QString VLIIconProjectParallel = QStringLiteral("project.parallel");
inline const QString VLIIconProjectSequential = QStringLiteral("project.sequential");
inline const QString VLIIconProjectSingleAction = QStringLiteral("project.single.action");
inline const QString VLIIconProjectStatusDefault = QStringLiteral("project.status");
inline const QString VLIIconProjectStatusActive = QStringLiteral("project.status.active");
inline const QString VLIIconProjectStatusOnHold = QStringLiteral("project.status.onhold");
inline const QString VLIIconProjectStatusCompleted = QStringLiteral("project.status.completed");
inline const QString VLIIconProjectStatusDropped = QStringLiteral("project.status.dropped");

} // namespace velloc
