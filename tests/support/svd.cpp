// Reads the parts of an SVD file that the tests hold our descriptions
// against, with tinyxml2.
#include "svd.h"

#include <tinyxml2.h>

#include <cstdlib>

#include "paths.h"

namespace svd {

namespace {

using tinyxml2::XMLElement;

// A null element gives null, so nested calls such as child(child(r, "fields"), "field") need no
// check between the steps.
const XMLElement* child(const XMLElement* e, const char* name) { return e ? e->FirstChildElement(name) : nullptr; }

std::string text(const XMLElement* e, const std::string& otherwise = "") {
  return e && e->GetText() ? e->GetText() : otherwise;
}

// Base 0 reads both "0x10" and "16" as 16. The fallback serves only an absent or empty element:
// text that does not start with a number gives 0.
uint32_t number(const XMLElement* e, uint32_t otherwise) {
  return e && e->GetText() ? static_cast<uint32_t>(std::strtoul(e->GetText(), nullptr, 0)) : otherwise;
}

// What a register or field takes from the level above when it does not say.
struct Defaults {
  uint32_t reset = 0;
  std::string access;
};

// Applied once per level, device then peripheral then register, so a value set at the device
// reaches a register unless a nearer level gives its own.
Defaults below(const XMLElement* level, const Defaults& above) {
  return {number(child(level, "resetValue"), above.reset), text(child(level, "access"), above.access)};
}

Register readRegister(const XMLElement* r, const Defaults& peripheral) {
  const Defaults own = below(r, peripheral);
  Register reg;
  reg.name = text(child(r, "name"));
  reg.offset = number(child(r, "addressOffset"), 0);
  reg.reset = own.reset;
  reg.access = own.access;
  reg.modifiedWriteValues = text(child(r, "modifiedWriteValues"));
  reg.readAction = text(child(r, "readAction"));
  for (const XMLElement* f = child(child(r, "fields"), "field"); f; f = f->NextSiblingElement("field")) {
    Field field;
    field.name = text(child(f, "name"));
    field.lsb = number(child(f, "bitOffset"), 0);
    field.width = number(child(f, "bitWidth"), 1);
    // A field's access falls back to the register's resolved one, which may itself come from the
    // peripheral or the device; the two side effects below fall back no further than the register.
    field.access = text(child(f, "access"), own.access);
    field.modifiedWriteValues = text(child(f, "modifiedWriteValues"), reg.modifiedWriteValues);
    field.readAction = text(child(f, "readAction"), reg.readAction);
    reg.fields.push_back(field);
  }
  return reg;
}

}  // namespace

// The pointer leads into this register's own vector, so it lasts only while the owning object
// lives and the vector is unchanged.
const Field* Register::field(const std::string& fieldName) const {
  for (const Field& f : fields)
    if (f.name == fieldName) return &f;
  return nullptr;
}

const Register* Peripheral::reg(const std::string& regName) const {
  for (const Register& r : registers)
    if (r.name == regName) return &r;
  return nullptr;
}

const Register* Peripheral::at(uint32_t offset) const {
  for (const Register& r : registers)
    if (r.offset == offset) return &r;
  return nullptr;
}

const Peripheral* Device::peripheral(const std::string& name) const {
  auto it = peripherals.find(name);
  return it == peripherals.end() ? nullptr : &it->second;
}

const Register* Device::reg(const std::string& peripheralName, const std::string& regName) const {
  const Peripheral* p = peripheral(peripheralName);
  return p ? p->reg(regName) : nullptr;
}

Load read(const std::string& path) {
  Load out;
  tinyxml2::XMLDocument doc;
  const tinyxml2::XMLError status = doc.LoadFile(path.c_str());
  if (status == tinyxml2::XML_ERROR_FILE_NOT_FOUND) {
    out.absent = true;
    out.error = "no SVD at " + path;
    return out;
  }
  if (status != tinyxml2::XML_SUCCESS) {
    out.error = path + ": " + doc.ErrorStr();
    return out;
  }
  const XMLElement* device = doc.FirstChildElement("device");
  const XMLElement* list = child(device, "peripherals");
  // One check covers a missing device element too, since child passes its null on.
  if (!list) {
    out.error = path + ": no <device><peripherals>: not an SVD file";
    return out;
  }
  const Defaults deviceDefaults = below(device, Defaults{});
  // Indexed before any peripheral is read, because one may derive from another that stands later
  // in the file. Should a name occur twice, the later element replaces the earlier.
  std::map<std::string, const XMLElement*> byName;
  for (const XMLElement* p = list->FirstChildElement("peripheral"); p; p = p->NextSiblingElement("peripheral"))
    byName[text(child(p, "name"))] = p;
  auto result = std::make_shared<Device>();
  for (const auto& [name, p] : byName) {
    // A derived peripheral without registers of its own has those of its
    // source (one level, as this file uses it).
    const XMLElement* source = p;
    if (const char* from = p->Attribute("derivedFrom"); from && !child(p, "registers") && byName.count(from))
      source = byName.at(from);
    // Defaults come from the element that supplies the registers; name, base address and
    // interrupts are still taken from p.
    const Defaults defaults = below(source, deviceDefaults);
    Peripheral periph;
    periph.name = name;
    periph.base = number(child(p, "baseAddress"), 0);
    for (const XMLElement* r = child(child(source, "registers"), "register"); r; r = r->NextSiblingElement("register"))
      periph.registers.push_back(readRegister(r, defaults));
    result->peripherals[name] = periph;
    for (const XMLElement* i = child(p, "interrupt"); i; i = i->NextSiblingElement("interrupt"))
      result->interrupts[text(child(i, "name"))] = static_cast<int>(number(child(i, "value"), 0));
  }
  if (result->peripherals.empty()) {
    out.error = path + ": the SVD lists no peripheral";
    return out;
  }
  out.device = result;
  return out;
}

std::string chipPath() { return std::string(testpaths::sharedData()) + "/svd/STM32L432.svd"; }

// The static local is filled on the first call, so the file is parsed once and a failed read is
// kept as well. Pointers into its device stay valid until static objects are destroyed at exit.
const Load& chip() {
  static const Load load = read(chipPath());
  return load;
}

}  // namespace svd
