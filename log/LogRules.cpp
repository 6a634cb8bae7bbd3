#include "LogRules.h"

#include "../encoding/Utf8.h"

#include <cstdio>

namespace {

std::string_view resultText(LogResult result, bool inUtf8) {
    if (inUtf8) {
        switch (result) {
        case LogResult::Typed: return utf8Bytes(u8"已输入");
        case LogResult::NotTyped: return utf8Bytes(u8"未输入");
        case LogResult::Ignored: return utf8Bytes(u8"已忽略");
        }
    }
    switch (result) {
    case LogResult::Typed: return "已输入";
    case LogResult::NotTyped: return "未输入";
    case LogResult::Ignored: return "已忽略";
    }
    return {};
}

}  // namespace

std::string_view logHeader(bool inUtf8) { return inUtf8 ? utf8Bytes(u8"时间,客户端,结果,条码\r\n") : LogHeader; }

Text csvField(std::string_view text) {
    Text field;
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) field = "'";
    field += text;
    if (field.find_first_of(",\"\r\n") == Text::npos) return field;
    Text quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

Text logTimestamp(const LocalTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, t.millisecond);
    return text;
}

Text logLine(const LocalTime& time, std::string_view clientAddress, LogResult result, std::string_view code,
             bool inUtf8) {
    return logTimestamp(time) + ',' + csvField(clientAddress) + ',' + Text(resultText(result, inUtf8)) + ',' +
           csvField(code) + "\r\n";
}

bool isFullPath(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':') return true;  // a drive letter
    return !name.empty() && (name[0] == '\\' || name[0] == '/');
}

Text logFilePath(std::string_view runDirectory, std::string_view name) {
    if (isFullPath(name)) return Text(name);
    return Text(runDirectory) + '\\' + Text(name);
}
