// controls/InfoBox.cpp - the info box of a view: an explanatory text with its help link.
#include "view/View.h"

#include <cstring>

#include "base/Clock.h"

void View::setHoverInfo(const char* text, int kind) {
  if (!text) {
    infoBox = InfoBox{};
    infoRect.left = infoRect.right = infoRect.top = infoRect.bottom = -1;
    repaint(0);
    return;
  }
  constexpr size_t kTextMax = sizeof infoBox.text - 2;  // 789 characters
  constexpr size_t kTopicMax = sizeof infoBox.topic - 2; // 49 characters
  constexpr size_t kMoreBelow = 750;
  size_t length = std::strlen(text);
  if (length > kTextMax) length = kTextMax;
  std::memcpy(infoBox.text, text, length);
  infoBox.text[length] = 0;
  infoBox.topic[0] = 0;
  if (char* link = std::strstr(infoBox.text, "\n@(")) {
    const char* topic = link + 3;
    const char* end = std::strchr(topic, ')');
    if (end) {
      size_t topicLength = static_cast<size_t>(end - topic);
      if (topicLength > kTopicMax) topicLength = kTopicMax;
      std::memcpy(infoBox.topic, topic, topicLength);
      infoBox.topic[topicLength] = 0;
      link[1] = 0;  // the text ends after the line feed before the link line
      if (std::strlen(infoBox.text) < kMoreBelow) std::strcat(infoBox.text, "[more]");
    }
  }
  infoBox.setAt = getTickMs();
  infoBox.kind = kind;
  repaint(0);
}
