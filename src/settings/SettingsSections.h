/*
 * Gives the section numbers names, and adds the version range and the first line of the text
 * settings file. There are only compile-time constants here, so they can serve as case labels. The
 * numbers are part of the file format: changing one makes existing files read differently, while
 * renaming a constant does not touch them. The list runs in ascending order without a repeated
 * value; keep it so, since two equal numbers could not be told apart in a file.
 */
#pragma once
// The catalogue of settings sections: every setting belongs to one numbered
// section, and the text settings file, the binary settings file and the
// record set of a recording all refer to sections by these numbers.

#include <cstdint>

namespace brennot::settings {

/// Section ids of the text settings file.
namespace section {
inline constexpr int kCommon = 1000;
inline constexpr int kCommonOld = 1001;
// A number that keeps its name here is visibly taken. Giving it to a new section would make a file
// that still holds the old one be read as something else.
inline constexpr int kRetiredWordInts = 1002;
inline constexpr int kExperimentCommon = 1003;
inline constexpr int kViewInfoOld = 1004;
inline constexpr int kRetiredCamera = 1007;
inline constexpr int kFileSettings = 1008;
inline constexpr int kDvrOldest = 1009;
inline constexpr int kCalib = 1010;
inline constexpr int kCalibOneBar = 1011;
inline constexpr int kCalibTwoBars = 1012;
inline constexpr int kBodyOldest = 1014;
inline constexpr int kLedGeneralOld = 1015;
inline constexpr int kLedSingle = 1016;
inline constexpr int kMarkerGeneralOldest = 1017;
inline constexpr int kMarkerSingle = 1018;
inline constexpr int kDrawingOldest = 1019;
inline constexpr int kLedAvgCentGrav = 1020;
inline constexpr int kMarkerAvgCentGrav = 1021;
// Not the type of the binary file's arena record, which SettingsRecordIndex.cpp tests as 10022; do
// not compare this constant with a record type directly.
inline constexpr int kArena = 1022;
inline constexpr int kZoneOld = 1023;
inline constexpr int kDynamicZoneOld = 1024;
inline constexpr int kCircle = 1025;
inline constexpr int kEllipse = 1026;
inline constexpr int kRectangle = 1027;
inline constexpr int kFreehand = 1028;
inline constexpr int kFreehandPoints = 1029;
inline constexpr int kZoneSequence = 1030;
inline constexpr int kTrackEventOldest = 1031;
inline constexpr int kLedOutputs = 1032;
inline constexpr int kMarkerOutputs = 1033;
inline constexpr int kBodyOutputs = 1034;
inline constexpr int kGlobalCombOld = 1035;
inline constexpr int kSpeedWindow = 1037;
inline constexpr int kDrawingOld1038 = 1038;
inline constexpr int kFrameSize = 1039;
inline constexpr int kRetired1040 = 1040;
inline constexpr int kSyncOutputs = 1041;
inline constexpr int kCalib3D = 1042;
inline constexpr int kMarkerSensitivity = 1043;
inline constexpr int kBodyOld = 1045;
inline constexpr int kConnection3DOldest = 1046;
inline constexpr int kReconstruct3DOld = 1047;
inline constexpr int kRetired1048 = 1048;
inline constexpr int kMarkerConnectionOldest = 1049;
inline constexpr int kLedConnectionOldest = 1050;
inline constexpr int kConnection3DOld = 1051;
inline constexpr int kMarkerConnectionOld = 1052;
inline constexpr int kLedConnectionOld = 1053;
// Where a name ends in a number, it repeats the value, so the two must be kept in step.
inline constexpr int kTrackEventOld1054 = 1054;
inline constexpr int kDrawingOld1055 = 1055;
inline constexpr int kExtSender = 1060;
inline constexpr int kConnection3D = 1061;
inline constexpr int kMarkerConnection = 1062;
inline constexpr int kLedConnection = 1063;
inline constexpr int kMarkerColorRanges = 1065;
inline constexpr int kMarkerGeneralOld = 1066;
inline constexpr int kCalib3DSettings = 1070;
inline constexpr int kReconstruct3D = 1071;
inline constexpr int kBody = 1072;
inline constexpr int kLedGeneral = 1073;
inline constexpr int kMarkerGeneralOld1074 = 1074;
inline constexpr int kComputeEventsArmedOld = 1075;
inline constexpr int kZone = 1076;
inline constexpr int kDynamicZone = 1077;
inline constexpr int kTrackEventOld1078 = 1078;
inline constexpr int kCameraFireflyColor = 1079;
inline constexpr int kRecFolder = 1080;
inline constexpr int kCameraFireflyMono = 1081;
inline constexpr int kConditionsOld = 1082;
inline constexpr int kTrackEventOld1083 = 1083;
inline constexpr int kSourceCombOld = 1084;
inline constexpr int kConditions = 1085;
inline constexpr int kInputEvent = 1086;
inline constexpr int kJitter = 1087;
inline constexpr int kMarkerGeneral = 1088;
inline constexpr int kMarkerSizes = 1089;
inline constexpr int kDrawingOld1091 = 1091;
inline constexpr int kCommonEvents = 1092;
inline constexpr int kCompression = 1093;
inline constexpr int kRetired1094 = 1094;
inline constexpr int kDrawingOld1095 = 1095;
inline constexpr int kFibreWindows = 1096;
inline constexpr int kSourceComb = 1097;
inline constexpr int kGlobalComb = 1098;
// Six numbers share the kDrawing name: 1019, 1038, 1055, 1091, 1095 and this one. Each is a
// constant of its own, so code that handles one does not handle the others.
inline constexpr int kDrawing = 1100;
inline constexpr int kViewInfo = 1101;
inline constexpr int kPhotoVisualiz = 1102;
inline constexpr int kTrackEventOld1103 = 1103;
inline constexpr int kPhotoLed = 1106;
// The tracking events are spread in the same way over 1031, 1054, 1078, 1083, 1103 and 1107.
inline constexpr int kTrackEvent = 1107;
inline constexpr int kCameraGrasshopper = 1108;
inline constexpr int kDvrOld = 1109;
inline constexpr int kDvr = 1110;
inline constexpr int kSessionList = 5000;
inline constexpr int kAnalysisElements = 5001;
inline constexpr int kExperVisualiz = 10091;
// The highest number in the list. A binary record stores its type in 16 bits, so a number meant
// for one must not exceed 65535.
inline constexpr int kMpegQualityOld = 10095;
}  // namespace section

/// Version written into the common section; files below kMinTextVersion are refused.
inline constexpr int kTextVersion = 40;
// Version 30 is still accepted and 29 is not, so a reader has to cope with files of versions 30 to
// 40. Keep this at or below kTextVersion, or the program would refuse the files it writes itself.
inline constexpr int kMinTextVersion = 30;

// A pointer to characters: compare the text, for instance through std::string, since == between
// two such pointers compares addresses. It holds no line break, so whoever writes it has to add
// one.
inline constexpr const char* kTextFileHeader = "//Dorvena Application Settings";

}  // namespace brennot::settings
