// A fresh virtual root with the mail folder "/boot/home/mail/in", and helpers
// that put a message file there and read its attributes back.
#ifndef MAIL_MESSAGE_TEST_FOLDER_H
#define MAIL_MESSAGE_TEST_FOLDER_H

#include <filesystem>
#include <memory>
#include <string>

#include "Directory.h"
#include "Entry.h"
#include "MailTestFiles.h"
#include "Node.h"
#include "ParlecMail.h"

class MessageTestFolder : public MailTestFolder {
protected:
  static constexpr const char* kIn = "/boot/home/mail/in";

  void SetUp() override
  {
    MailTestFolder::SetUp();
    std::filesystem::create_directories(Real(kIn));
  }

  static std::string InPath(const std::string& name) { return std::string(kIn) + "/" + name; }

  static BDirectory InFolder() { return BDirectory(kIn); }

  // Writes a message file into the folder and answers its reference.
  static entry_ref Put(const std::string& name, const std::string& bytes)
  {
    std::ofstream(Real(InPath(name)), std::ios::binary) << bytes;
    return RefOf(InPath(name));
  }

  static entry_ref RefOf(const std::string& path)
  {
    entry_ref ref;
    BEntry(path.c_str()).GetRef(&ref);
    return ref;
  }

  // Writes a message and opens it, read line by line as the mail looper does.
  static std::unique_ptr<ParlecMail> Parsed(const std::string& name, const std::string& bytes)
  {
    entry_ref ref = Put(name, bytes);
    auto mail = std::make_unique<ParlecMail>(&ref);
    mail->re_parse(true);
    return mail;
  }

  // The raw bytes of an attribute, or "<missing>".
  static std::string RawAttr(const std::string& path, const char* name)
  {
    BNode node(path.c_str());
    attr_info info;
    if (node.GetAttrInfo(name, &info) != B_OK)
      return "<missing>";
    std::string bytes((size_t)info.size, '\0');
    node.ReadAttr(name, info.type, 0, &bytes[0], bytes.size());
    return bytes;
  }

  static std::string Text(const char* name, ParlecMail* mail)
  {
    String value;
    mail->lecture_chaine(name, &value);
    return value.Text();
  }
};

#endif
