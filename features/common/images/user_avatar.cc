// SPDX-License-Identifier: MIT
#include "features/common/images/user_avatar.h"

#include <gtkmm/label.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "features/common/images/cover_picture.h"
#include "features/common/theme/component_css.h"
#include "presentation/profile/avatar_files.h"

namespace tarvex {
namespace {

// Builds a round avatar once, in the constructor: it looks up the user's picture file, reads it
// whole and hands the bytes to a picture widget, and falls back to a label with the initials when
// any of that yields nothing. The kit size picks the fallback's look and its font class in the
// styles below, while the diameter sets the space taken. Nothing is followed afterwards, so a
// changed user needs a new widget.
const ComponentCss userAvatarCss("user-avatar", R"(
box.user-avatar { border-radius: 9999px; }
box.user-avatar.bordered { border: 2px solid @outline_variant; }
label.user-avatar-initials { border-radius: 9999px; background-color: @surface_container_high;
  border: 1px solid @border_secondary; color: @on_surface; font-family: "Poppins"; font-weight: 600; }
label.user-avatar-initials.kit-small { font-size: 12px; }
label.user-avatar-initials.kit-medium { font-size: 16px; }
label.user-avatar-initials.kit-large { font-size: 20px; }
label.user-avatar-initials.kit-extra-large { font-size: 28px; }
)");

const char* kitClass(AvatarKitSize size) {
  switch (size) {
    case AvatarKitSize::small:
      return "kit-small";
    case AvatarKitSize::medium:
      return "kit-medium";
    case AvatarKitSize::large:
      return "kit-large";
    case AvatarKitSize::extraLarge:
      break;
  }
  return "kit-extra-large";
}

// A file that cannot be opened gives empty bytes rather than an error. Binary mode keeps line-end
// translation from altering the image data on platforms that do it.
Bytes fileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

UserAvatar::UserAvatar(ProviderContainer& container, const UserViewModel& user, double diameter,
                       std::optional<AvatarKitSize> kitSize, bool border)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), kitSize_(kitSize.value_or(avatarKitSizeFor(diameter))) {
  set_name("user-avatar");
  get_style_context()->add_class("user-avatar");
  if (border) get_style_context()->add_class("bordered");
  // Centring keeps a larger parent from stretching the box, which would turn the circle into an
  // oval or a pill.
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  const int side = static_cast<int>(std::lround(diameter));

  if (const auto file = avatarFileOf(container.read(userFoldersProvider), user.avatarPath)) {
    // Held by a unique_ptr until the bytes are accepted: a refused picture is destroyed here and
    // never enters the box, an accepted one passes into GTK's ownership.
    auto picture = std::make_unique<CoverPicture>(side, side, -1);
    if (picture->setBytes(fileBytes(*file))) {
      picture->set_name("user-avatar-picture");
      pack_start(*Gtk::manage(picture.release()), Gtk::PACK_EXPAND_WIDGET);
      showsPicture_ = true;
    }
  }
  if (!showsPicture_) {
    // The kit's circle at its own size, inside a circle of the diameter.
    const AvatarKitLook look = avatarKitLook(kitSize_);
    // The smaller of the two wins: a look of 40 in a side of 32 is drawn at 32, in a side of 48 at
    // 40 with the box still asking for 48.
    const int drawn = std::min(look.diameter, side);
    auto* initials = Gtk::make_managed<Gtk::Label>(avatarInitials(user.name));
    initials->set_name("user-avatar-initials");
    initials->get_style_context()->add_class("user-avatar-initials");
    initials->get_style_context()->add_class(kitClass(kitSize_));
    initials->set_size_request(drawn, drawn);
    initials->set_halign(Gtk::ALIGN_CENTER);
    initials->set_valign(Gtk::ALIGN_CENTER);
    set_size_request(side, side);
    pack_start(*initials, Gtk::PACK_EXPAND_WIDGET);
  }
  show_all_children();
}

UserAvatar* UserAvatar::small(ProviderContainer& container, const UserViewModel& user) {
  return Gtk::make_managed<UserAvatar>(container, user, 32, AvatarKitSize::small, false);
}

UserAvatar* UserAvatar::medium(ProviderContainer& container, const UserViewModel& user) {
  return Gtk::make_managed<UserAvatar>(container, user, 40, AvatarKitSize::medium, false);
}

}  // namespace tarvex
