// SPDX-License-Identifier: MIT
#ifndef _GNU_SOURCE
#define _GNU_SOURCE  // dlinfo
#endif
#include "engine/engine_view.h"

#include <dlfcn.h>
#include <link.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include "engine/engine_private.h"

// Runs an application image, a shared library loaded with dlopen, inside a GTK container and
// carries calls and events between it and the plug-ins. Realizing the widget queues an idle that
// loads the image and calls its entry point with the host table; a second idle announces the first
// visible child, and the frame clock then reports the first paint. Calls go through the host table
// to the handler registered under the plug-in's name and stay in a table until answered, while
// events go the other way, to subscriptions. Disposal cancels the idles, delivers outstanding
// calls and unlinks the host.
typedef struct {
  EngineMethodHandler handler;
  gpointer user_data;
  GDestroyNotify destroy;
} PluginHandler;

// One event handler of the image. The image and a running send both hold the id, not the pointer,
// so an entry freed meanwhile shows up as a failed lookup.
typedef struct {
  guint id;
  gchar* plugin;
  TarvexPluginEventHandler handler;
  void* user_data;
} Subscription;

struct _EngineView {
  GtkBin parent_instance;
  EngineProject* project;
  GdkRGBA background;
  GHashTable* handlers;  // plug-in name -> PluginHandler*
  GHashTable* calls;     // calls not yet delivered, each holding a reference
  GList* subscriptions;  // Subscription*
  guint next_subscription;
  // Embedded in the view and handed to the image by address; its engine field leads back to the
  // view until dispose sets it to NULL.
  TarvexAppHost host;
  // Set at the first realize and not reset, so realizing again does not load the image a second
  // time.
  gboolean start_scheduled;
  gboolean started;
  gboolean image_ready;
  // Held from the moment the image is ready until its first mapped paint, otherwise NULL.
  GdkFrameClock* paint_clock;
  // Source ids of the two idles, 0 while none is queued.
  guint start_idle;
  guint frame_idle;
};

enum { SIGNAL_IMAGE_READY, SIGNAL_FIRST_FRAME, SIGNAL_START_FAILED, N_SIGNALS };
static guint signals[N_SIGNALS];

static void engine_view_registry_iface_init(EnginePluginRegistryInterface* iface);

G_DEFINE_TYPE_WITH_CODE(EngineView, engine_view, GTK_TYPE_BIN,
                        G_IMPLEMENT_INTERFACE(engine_plugin_registry_get_type(),
                                              engine_view_registry_iface_init))

G_DEFINE_QUARK(engine-error-quark, engine_error)

static void plugin_handler_free(gpointer data) {
  PluginHandler* entry = data;
  // Runs when a name is registered again as well as when the table goes away, so replaced user
  // data is released at once.
  if (entry->destroy != NULL) entry->destroy(entry->user_data);
  g_free(entry);
}

static void subscription_free(gpointer data) {
  Subscription* subscription = data;
  // The name is the entry's own copy; user_data came without a destroy function and is left alone.
  g_free(subscription->plugin);
  g_free(subscription);
}

// --- the image's side of the host --------------------------------------------

static void on_call_done(EngineMethodCall* call, gpointer data) {
  EngineView* self = data;
  // Removing the entry also gives back the reference the table held, through its key destroy
  // function.
  g_hash_table_remove(self->calls, call);
}

// Entry point for the image's calls. Errors are not returned but answered through the call object,
// so the image handles every outcome in its reply function.
static void host_call_plugin(TarvexAppHost* host, const char* plugin, const char* method,
                             const char* args_json, TarvexPluginReply reply, void* user_data) {
  EngineView* self = host->engine;
  if (self == NULL) {
    // The view is gone: answer on idle like any other call, then drop it.
    EngineMethodCall* orphan = engine_method_call_new(method, args_json, reply, user_data, NULL, NULL);
    engine_method_call_respond_error(orphan, "cancelled", "the view was destroyed");
    g_object_unref(orphan);
    return;
  }
  EngineMethodCall* call =
      engine_method_call_new(method, args_json, reply, user_data, on_call_done, self);
  // The table takes over the creating reference, hence no unref here. The call must be in the
  // table before anything can answer it, so that on_call_done finds it there.
  g_hash_table_add(self->calls, call);
  // Tested before the lookup, because g_str_hash cannot take a NULL key.
  if (plugin == NULL || method == NULL) {
    engine_method_call_respond_error(call, "bad_args", "a plug-in call needs a plug-in name and a method");
    return;
  }
  PluginHandler* entry = g_hash_table_lookup(self->handlers, plugin);
  // A name registered with a NULL handler is answered like one that was not registered.
  if (entry == NULL || entry->handler == NULL) {
    g_autofree gchar* message = g_strdup_printf("no plug-in named \"%s\" is registered", plugin);
    engine_method_call_respond_error(call, "no_plugin", message);
    return;
  }
  // Nothing waits for an answer here: a handler may keep a reference and respond later, as the
  // printing plug-in does from its worker tasks.
  entry->handler(call, entry->user_data);
}

// Gives the id that host_unsubscribe takes, or 0 when the view is gone or the name or handler is
// missing.
static unsigned host_subscribe(TarvexAppHost* host, const char* plugin,
                               TarvexPluginEventHandler handler, void* user_data) {
  EngineView* self = host->engine;
  if (self == NULL || plugin == NULL || handler == NULL) return 0;
  Subscription* subscription = g_new0(Subscription, 1);
  // Incremented before use: the first id is 1, which leaves 0 free to mean no subscription.
  subscription->id = ++self->next_subscription;
  subscription->plugin = g_strdup(plugin);
  subscription->handler = handler;
  subscription->user_data = user_data;
  // Appended, so the handlers of one plug-in run in the order in which they subscribed.
  self->subscriptions = g_list_append(self->subscriptions, subscription);
  return subscription->id;
}

// Linear search by id. NULL means the subscription has ended, and both callers rely on that
// instead of keeping pointers.
static Subscription* find_subscription(EngineView* self, guint id) {
  for (GList* l = self->subscriptions; l != NULL; l = l->next) {
    Subscription* subscription = l->data;
    if (subscription->id == id) return subscription;
  }
  return NULL;
}

static void host_unsubscribe(TarvexAppHost* host, unsigned id) {
  EngineView* self = host->engine;
  if (self == NULL) return;
  Subscription* subscription = find_subscription(self, id);
  // An unknown id, such as 0 or one removed earlier, is ignored.
  if (subscription == NULL) return;
  self->subscriptions = g_list_remove(self->subscriptions, subscription);
  subscription_free(subscription);
}

// --- plug-in side --------------------------------------------------------------

void engine_view_set_method_handler(EngineView* self, const gchar* plugin,
                                    EngineMethodHandler handler, gpointer user_data,
                                    GDestroyNotify destroy) {
  PluginHandler* entry = g_new0(PluginHandler, 1);
  entry->handler = handler;
  entry->user_data = user_data;
  entry->destroy = destroy;
  // Registering a name again frees the previous entry, and with it calls the earlier destroy
  // function. The last handler registered for a name wins.
  g_hash_table_replace(self->handlers, g_strdup(plugin), entry);
}

void engine_view_send_event(EngineView* self, const gchar* plugin, const gchar* event,
                            const gchar* payload_json) {
  // A handler may subscribe or unsubscribe: walk a copy of the ids.
  GArray* ids = g_array_new(FALSE, FALSE, sizeof(guint));
  for (GList* l = self->subscriptions; l != NULL; l = l->next) {
    Subscription* subscription = l->data;
    if (g_strcmp0(subscription->plugin, plugin) == 0) g_array_append_val(ids, subscription->id);
  }
  for (guint i = 0; i < ids->len; i++) {
    // Looked up afresh before each delivery. With ids 1, 2 and 3 collected, a handler of 1 that
    // unsubscribes 2 makes the second lookup give NULL, and 3 still gets the event. A subscription
    // made during the walk is not in the array and waits for the next event.
    Subscription* subscription = find_subscription(self, g_array_index(ids, guint, i));
    // Handlers get an empty JSON object rather than NULL when the sender gave no payload.
    if (subscription != NULL)
      subscription->handler(event, payload_json != NULL ? payload_json : "{}",
                            subscription->user_data);
  }
  g_array_unref(ids);
}

static EnginePluginRegistrar* engine_view_get_registrar_for_plugin(EnginePluginRegistry* registry,
                                                                   const gchar* name) {
  return engine_plugin_registrar_new(ENGINE_VIEW(registry), name);
}

static void engine_view_registry_iface_init(EnginePluginRegistryInterface* iface) {
  iface->get_registrar_for_plugin = engine_view_get_registrar_for_plugin;
}

// --- starting the image -----------------------------------------------------------

static void fail(EngineView* self, EngineError code, const gchar* format, ...) G_GNUC_PRINTF(3, 4);

// Reports a failed start through "start-failed" and ends the process unless a handler returned
// TRUE. When one did, control comes back, so callers must return at once.
static void fail(EngineView* self, EngineError code, const gchar* format, ...) {
  va_list args;
  va_start(args, format);
  g_autofree gchar* message = g_strdup_vprintf(format, args);
  va_end(args);
  g_autoptr(GError) error = g_error_new_literal(ENGINE_ERROR, code, message);
  // Stays FALSE when no handler is connected, which leads to the exit below.
  gboolean handled = FALSE;
  g_signal_emit(self, signals[SIGNAL_START_FAILED], 0, error, &handled);
  if (!handled) {
    g_printerr("Tarvex POS cannot start: %s\n", error->message);
    exit(1);
  }
}

static void schedule_first_frame(EngineView* self);

// The image's relocation records (megabytes for a C++ image) are read once,
// while it is loaded with every symbol bound, and never again: their pages
// leave the process's resident memory. They are read-only pages of the file,
// so a read that came after all the same would only fault them back in.
static void release_relocation_records(void* handle) {
  struct link_map* map = NULL;
  // This is only a saving of memory: when the loader does not give the dynamic section, the image
  // runs without it.
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == NULL || map->l_ld == NULL) return;
  ElfW(Addr) start = 0;
  size_t size = 0;
  // The dynamic section ends with a DT_NULL entry. DT_RELA holds the table's address and DT_RELASZ
  // its length in bytes; they can come in either order, so both are collected first.
  for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_RELA) start = entry->d_un.d_ptr;
    if (entry->d_tag == DT_RELASZ) size = entry->d_un.d_val;
  }
  if (start == 0 || size == 0) return;
  // The loader makes the addresses of its own copy absolute on most systems.
  if (start < map->l_addr) start += map->l_addr;
  const uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
  // Only whole pages inside the table are given up, since the edge pages also hold other data: the
  // start is rounded up and the end down. With 4096-byte pages, start 0x1234 and size 0x3000 give
  // first 0x2000 and end 0x4000, which is two pages.
  const uintptr_t first = ((uintptr_t)start + page - 1) & ~(page - 1);
  const uintptr_t end = ((uintptr_t)start + size) & ~(page - 1);
  // A table that covers no whole page gives an end at or below first; the test also keeps the
  // unsigned difference from wrapping.
  if (end > first) madvise((void*)first, end - first, MADV_DONTNEED);
}

// Each failing step reports its own error and returns. The view counts as started only after the
// entry point has returned 0.
static void start_image(EngineView* self) {
  const gchar* path = engine_project_get_image_path(self->project);
  // Checked apart from dlopen so that an absent file gets its own error code.
  if (!g_file_test(path, G_FILE_TEST_IS_REGULAR)) {
    fail(self, ENGINE_ERROR_IMAGE_MISSING, "the application image %s is missing", path);
    return;
  }
  // RTLD_NOW makes an unresolved function fail here, with a message, instead of in the middle of a
  // later call. RTLD_LOCAL keeps the image's symbols out of the lookups of libraries loaded
  // afterwards.
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  if (handle == NULL) {
    fail(self, ENGINE_ERROR_IMAGE_BROKEN, "the application image %s cannot be loaded: %s", path,
         dlerror());
    return;
  }
  TarvexAppEntryPoint entry = (TarvexAppEntryPoint)dlsym(handle, TARVEX_APP_ENTRY_POINT);
  if (entry == NULL) {
    // The entry point has not run, so the image can still be unloaded. Once it has run, even a
    // failure status leaves the image loaded.
    dlclose(handle);
    fail(self, ENGINE_ERROR_IMAGE_BROKEN, "the application image %s has no entry point %s", path,
         TARVEX_APP_ENTRY_POINT);
    return;
  }
  release_relocation_records(handle);
  // The image stays loaded for the life of the process: its code may be on
  // any callback the toolkit holds.
  gchar** argv = engine_project_get_entry_point_arguments(self->project);
  // The last host fields to be filled; engine_view_init set the others. The entry point may read
  // them as soon as it runs.
  self->host.argc = (int)g_strv_length(argv);
  self->host.argv = (const char* const*)argv;
  self->host.assets_dir = engine_project_get_assets_dir(self->project);
  int status = entry(&self->host);
  if (status != 0) {
    fail(self, ENGINE_ERROR_START_FAILED, "the application image %s failed to start (status %d)",
         path, status);
    return;
  }
  // Widgets added inside the entry point could not schedule a frame, because this was still FALSE;
  // the call that follows makes up for it.
  self->started = TRUE;
  schedule_first_frame(self);
}

static gboolean start_on_idle(gpointer data) {
  EngineView* self = data;
  // Cleared first, so that a dispose during the start does not try to remove the source that is
  // running.
  self->start_idle = 0;
  start_image(self);
  return G_SOURCE_REMOVE;
}

// --- the first frame --------------------------------------------------------------

// The window's first paint once it is shown: the toolkit lays the image's
// widgets out and draws them then, once. A paint of a toplevel that has not
// mapped the view yet is not the image's.
static void after_paint_cb(GdkFrameClock* clock, EngineView* self) {
  if (!gtk_widget_get_mapped(GTK_WIDGET(self))) return;
  // Disconnecting and dropping the clock come before the emission, so a handler that destroys the
  // view leaves dispose nothing to undo here.
  g_signal_handlers_disconnect_by_func(clock, after_paint_cb, self);
  g_clear_object(&self->paint_clock);
  g_signal_emit(self, signals[SIGNAL_FIRST_FRAME], 0);
}

static void watch_first_paint(EngineView* self) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(self));
  // A widget that is not realized has no frame clock, and so no paint to watch.
  if (clock == NULL) return;
  // The reference lets dispose disconnect from this same clock, even if the widget has another one
  // by then.
  self->paint_clock = g_object_ref(clock);
  g_signal_connect(clock, "after-paint", G_CALLBACK(after_paint_cb), self);
}

static gboolean image_ready_on_idle(gpointer data) {
  EngineView* self = data;
  self->frame_idle = 0;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(self));
  // Nothing to show yet: "add" or the child's "show" tries again.
  if (self->image_ready || child == NULL || !gtk_widget_get_visible(child)) return G_SOURCE_REMOVE;
  // Set before the emission: a handler may show the window or add widgets, and
  // schedule_first_frame must then do nothing.
  self->image_ready = TRUE;
  // Connected before "image-ready" goes out, because its handler may show the window and the first
  // paint must not be missed.
  watch_first_paint(self);
  g_signal_emit(self, signals[SIGNAL_IMAGE_READY], 0);
  return G_SOURCE_REMOVE;
}

// Called after a successful start, on add and on a child's show, in whatever order these come. The
// guards allow one pending idle at a time and none once the image is ready, so a burst of adds
// leads to a single check.
static void schedule_first_frame(EngineView* self) {
  if (!self->started || self->image_ready || self->frame_idle != 0) return;
  self->frame_idle = g_idle_add(image_ready_on_idle, self);
}

// --- widget ---------------------------------------------------------------------------

static void engine_view_realize(GtkWidget* widget) {
  EngineView* self = ENGINE_VIEW(widget);
  GTK_WIDGET_CLASS(engine_view_parent_class)->realize(widget);
  // Idle, so that the plug-ins registered right after realizing are there
  // when the image starts.
  if (!self->start_scheduled) {
    self->start_scheduled = TRUE;
    self->start_idle = g_idle_add(start_on_idle, self);
  }
}

// Fills the whole allocation with the background and then lets the parent draw the child over it.
// The context is already moved to the widget's corner, hence the origin 0, 0.
static gboolean engine_view_draw(GtkWidget* widget, cairo_t* cr) {
  EngineView* self = ENGINE_VIEW(widget);
  gdk_cairo_set_source_rgba(cr, &self->background);
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget),
                  gtk_widget_get_allocated_height(widget));
  cairo_fill(cr);
  return GTK_WIDGET_CLASS(engine_view_parent_class)->draw(widget, cr);
}

// The view is the window's frame for the image: Tab and the arrow keys move
// through the image's widgets. The view keeps the focus itself only while the
// image shows nothing that takes it; at the end of the image's chain it lets
// the window wrap round to the first widget again.
static gboolean engine_view_focus(GtkWidget* widget, GtkDirectionType direction) {
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child != NULL && gtk_widget_child_focus(child, direction)) return TRUE;
  // The focus was already in here and the child could not move it further: FALSE passes it on to
  // the window.
  if (gtk_widget_has_focus(widget) || gtk_container_get_focus_child(GTK_CONTAINER(widget)) != NULL)
    return FALSE;
  gtk_widget_grab_focus(widget);
  return TRUE;
}

// The idle does nothing for a child that was added hidden; showing it later queues another one.
static void on_child_show(EngineView* self) { schedule_first_frame(self); }

static void engine_view_add(GtkContainer* container, GtkWidget* child) {
  EngineView* self = ENGINE_VIEW(container);
  GTK_CONTAINER_CLASS(engine_view_parent_class)->add(container, child);
  // The connection ends with the view as well as with the child. Swapping passes the view first,
  // the only argument on_child_show takes.
  g_signal_connect_object(child, "show", G_CALLBACK(on_child_show), self, G_CONNECT_SWAPPED);
  schedule_first_frame(self);
}

static void engine_view_remove(GtkContainer* container, GtkWidget* child) {
  // Comes first, because the parent's remove may drop the last reference to the child.
  g_signal_handlers_disconnect_by_func(child, on_child_show, container);
  GTK_CONTAINER_CLASS(engine_view_parent_class)->remove(container, child);
}

// GObject may run dispose more than once, so each id and pointer is cleared as it is released and
// a second run finds nothing to do.
static void engine_view_dispose(GObject* object) {
  EngineView* self = ENGINE_VIEW(object);
  g_clear_handle_id(&self->start_idle, g_source_remove);
  g_clear_handle_id(&self->frame_idle, g_source_remove);
  if (self->paint_clock != NULL) {
    g_signal_handlers_disconnect_by_func(self->paint_clock, after_paint_cb, self);
    g_clear_object(&self->paint_clock);
  }
  // Every call the image made gets its answer, while its widgets still exist.
  if (self->calls != NULL) {
    // on_call_done takes a delivered call out of the table, so the walk uses a separate list with
    // a reference on each call; otherwise the removal could free the call being delivered.
    GList* pending = g_hash_table_get_keys(self->calls);
    g_list_foreach(pending, (GFunc)(void (*)(void))g_object_ref, NULL);
    for (GList* l = pending; l != NULL; l = l->next) engine_method_call_deliver_now(l->data);
    g_list_free_full(pending, g_object_unref);
    g_clear_pointer(&self->calls, g_hash_table_unref);
  }
  g_list_free_full(self->subscriptions, subscription_free);
  self->subscriptions = NULL;
  // Runs the plug-ins' destroy functions. It comes after the delivery above, so their data still
  // exists while calls are being answered.
  g_clear_pointer(&self->handlers, g_hash_table_unref);
  // From here on a call from the image is answered "cancelled", subscribing gives 0 and
  // unsubscribing does nothing.
  self->host.engine = NULL;
  g_clear_object(&self->project);
  G_OBJECT_CLASS(engine_view_parent_class)->dispose(object);
}

static void engine_view_class_init(EngineViewClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = engine_view_dispose;
  GTK_WIDGET_CLASS(klass)->realize = engine_view_realize;
  GTK_WIDGET_CLASS(klass)->draw = engine_view_draw;
  GTK_WIDGET_CLASS(klass)->focus = engine_view_focus;
  GTK_CONTAINER_CLASS(klass)->add = engine_view_add;
  GTK_CONTAINER_CLASS(klass)->remove = engine_view_remove;

  signals[SIGNAL_IMAGE_READY] = g_signal_new("image-ready", G_TYPE_FROM_CLASS(klass),
                                             G_SIGNAL_RUN_LAST, 0, NULL, NULL, NULL,
                                             G_TYPE_NONE, 0);
  signals[SIGNAL_FIRST_FRAME] = g_signal_new("first-frame", G_TYPE_FROM_CLASS(klass),
                                             G_SIGNAL_RUN_LAST, 0, NULL, NULL, NULL,
                                             G_TYPE_NONE, 0);
  // The accumulator stops the emission at the first handler that returns TRUE, and that value
  // reaches fail() as handled.
  signals[SIGNAL_START_FAILED] =
      g_signal_new("start-failed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                   g_signal_accumulator_true_handled, NULL, NULL, G_TYPE_BOOLEAN, 1,
                   G_TYPE_ERROR);
}

static void engine_view_init(EngineView* self) {
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
  // Needed by engine_view_focus, which gives the view itself the focus when the child takes none.
  gtk_widget_set_can_focus(GTK_WIDGET(self), TRUE);
  self->background = (GdkRGBA){0, 0, 0, 1};
  self->handlers = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, plugin_handler_free);
  // Used as a set keyed by the call's address; the key destroy function releases the table's
  // reference.
  self->calls = g_hash_table_new_full(g_direct_hash, g_direct_equal, g_object_unref, NULL);
  self->host.version = TARVEX_APP_HOST_VERSION;
  self->host.size = sizeof(TarvexAppHost);
  self->host.view = GTK_WIDGET(self);
  self->host.call_plugin = host_call_plugin;
  self->host.subscribe = host_subscribe;
  self->host.unsubscribe = host_unsubscribe;
  self->host.engine = self;
}

EngineView* engine_view_new(EngineProject* project) {
  g_return_val_if_fail(ENGINE_IS_PROJECT(project), NULL);
  EngineView* self = g_object_new(engine_view_get_type(), NULL);
  // Set after construction and not through a property, so a view made with g_object_new alone
  // lacks the project that start_image reads.
  self->project = g_object_ref(project);
  return self;
}

void engine_view_set_background_color(EngineView* self, const GdkRGBA* color) {
  g_return_if_fail(ENGINE_IS_VIEW(self));
  g_return_if_fail(color != NULL);
  self->background = *color;
  gtk_widget_queue_draw(GTK_WIDGET(self));
}
