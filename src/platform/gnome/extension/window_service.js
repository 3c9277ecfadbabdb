// The Shell side of the program's GNOME backend: it reports the windows GNOME Shell manages to the
// program and carries out the program's requests. It serves no one else: its calls and signals
// travel over the program's own connection alone, which the program channel (program_channel.js)
// opens for the program and for no other process, so the privilege of moving windows and the
// windows' titles reach no other process, nor a monitor of the session bus.
//
// This text is shared by both forms of the extension; each form puts its own imports of Gio, GLib
// and Meta and the program channel before it and its own entry point after it.

// How long a restore waits for the window to report its restored size.
const RESTORE_WAIT_MS = 500;
// How long after it is shown a window may still drop a new size, and when a move is looked at
// again (each time after the one before, while the window is not in its frame).
const SETTLING_US = 2000000;
const CHECKS_AGAIN_MS = [40, 210];
// How long a new window is kept unseen at most while the program decides whether it places it:
// the program says (50 ms), within these bounds.
const HOLD_MS_MOST = 5000;
// How often a held window whose client answered the frame asked for with a size of its own is
// asked again before the hold ends.
const ASKS_AGAIN_WHILE_HELD = 2;
// The program's answers on its answer socket: one record each, native byte order: kind (u32),
// 0 (u32), window id (u64), x, y, width, height (i32; 0 for ShowHeld).
const ANSWER_SIZE = 32;
const ANSWER_MOVE_RESIZE_FRAME = 1;
const ANSWER_SHOW_HELD = 2;
const LITTLE_ENDIAN = new Uint8Array(new Uint16Array([1]).buffer)[0] === 1;
// How long the paint of the frame that first shows a held window waits at most for the
// program's answer once the program has been told that the window has the focus (it answers
// within a millisecond when it is not busy).
const ANSWER_WAIT_BEFORE_PAINT_US = 2000;

// A window record: id, X11 window id (0 for a Wayland window), title, class, process id (0 when
// unknown), frame rectangle (x, y, width, height), minimised, maximised.
const WINDOW_TYPE = '(tussu(iiii)bb)';

const SERVICE_XML = `<node>
  <interface name="${SERVICE_INTERFACE}">
    <method name="GetWindows"><arg type="a${WINDOW_TYPE}" direction="out" name="windows"/></method>
    <method name="GetFocus"><arg type="t" direction="out" name="id"/></method>
    <method name="MoveResizeFrame">
      <arg type="t" direction="in" name="id"/>
      <arg type="i" direction="in" name="x"/><arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/><arg type="i" direction="in" name="height"/>
      <arg type="b" direction="out" name="found"/>
    </method>
    <method name="HoldNewWindows">
      <arg type="b" direction="in" name="on"/><arg type="u" direction="in" name="milliseconds"/>
    </method>
    <method name="ShowHeld"><arg type="t" direction="in" name="id"/></method>
    <method name="OpenAnswerSocket"><arg type="h" direction="in" name="socket"/></method>
    <method name="Activate">
      <arg type="t" direction="in" name="id"/><arg type="b" direction="out" name="found"/>
    </method>
    <method name="Restore">
      <arg type="t" direction="in" name="id"/>
      <arg type="b" direction="out" name="found"/><arg type="(iiii)" direction="out" name="frame"/>
    </method>
    <method name="GetPointer"><arg type="i" direction="out" name="x"/><arg type="i" direction="out" name="y"/></method>
    <method name="GetPrimaryMonitor"><arg type="(iiii)" direction="out" name="geometry"/></method>
    <signal name="WindowCreated"><arg type="${WINDOW_TYPE}" name="window"/></signal>
    <signal name="WindowClosed"><arg type="t" name="id"/></signal>
    <signal name="FocusChanged"><arg type="t" name="id"/></signal>
    <signal name="TitleChanged"><arg type="t" name="id"/><arg type="s" name="title"/></signal>
    <signal name="ClassChanged"><arg type="t" name="id"/><arg type="s" name="wmClass"/></signal>
    <signal name="GeometryChanged"><arg type="t" name="id"/><arg type="(iiii)" name="frame"/></signal>
    <signal name="StateChanged">
      <arg type="t" name="id"/><arg type="b" name="minimized"/><arg type="b" name="maximized"/>
    </signal>
    <signal name="MonitorsChanged"><arg type="(iiii)" name="primary"/></signal>
  </interface>
</node>`;

function frameOf(window) {
    const r = window.get_frame_rect();
    return [r.x, r.y, r.width, r.height];
}

function isMaximized(window) {
    return window.maximized_horizontally && window.maximized_vertically;
}

// "instance.Class" for an X11 window, as the program's X11 layer names it; a Wayland window's
// application id as it is.
function classOf(window) {
    const wmClass = window.get_wm_class() ?? '';
    const instance = window.get_wm_class_instance() ?? '';
    if (window.get_client_type() === Meta.WindowClientType.X11 && instance !== '')
        return `${instance}.${wmClass}`;
    return wmClass;
}

// The X11 window id of an Xwayland window (mutter describes those as "0x…"); 0 for the others.
function xidOf(window) {
    if (window.get_client_type() !== Meta.WindowClientType.X11)
        return 0;
    const match = /^0x([0-9a-fA-F]+)/.exec(window.get_description() ?? '');
    return match ? parseInt(match[1], 16) : 0;
}

function recordOf(window) {
    const pid = window.get_pid();
    return [window.get_id(), xidOf(window), window.get_title() ?? '', classOf(window),
        pid > 0 ? pid : 0, frameOf(window), window.minimized, isMaximized(window)];
}

// The Shell shows the window's picture: it has placed it.
function isOnScreen(window) {
    const actor = window.get_compositor_private();
    return actor !== null && actor.visible;
}

function moveResizeFrame(window, [x, y, width, height]) {
    window.move_resize_frame(true, x, y, width, height);
    // An X11 window with a size increment (a terminal) may be sized and left where it was: the
    // move on its own puts it in place. A Wayland window is moved with its new size once its
    // client has drawn it; a move on its own now would ask for the old size again.
    if (window.get_client_type() === Meta.WindowClientType.X11)
        window.move_frame(true, x, y);
}

function sameFrame(a, b) {
    return a !== null && a.every((v, i) => v === b[i]);
}

class WindowService {
    // `extensionDir`: the extension's directory, beside which the program it serves is installed.
    constructor(extensionDir) {
        this._extensionDir = extensionDir;
        this._bus = null;
        this._channel = null;
        this._exported = null;
        this._nameOwner = 0;
        // Meta.Window -> what is followed of it: its id, whether the program has heard of it, the
        // frame last reported, and the signal connections.
        this._windows = new Map();
        this._focus = 0;
        // Whether the program has asked that new windows be kept unseen until it has decided.
        this._holding = false;
        this._holdMs = 50;
        this._displaySignals = [];
        this._mapSignal = 0;
        this._monitorSignal = 0;
        this._pendingRestores = new Set();
        // The program's answer socket (see OpenAnswerSocket): the socket, its two readers and
        // their cancellable; answers read just before a paint but left for after it.
        this._answers = null;
        this._answersLeft = [];
        this._answersLeftSource = 0;
        this._paintSignal = 0;
        this._beforePaint = false;
    }

    start() {
        this._bus = Gio.DBus.session;
        this._channel = new ProgramChannel(this._bus, this._extensionDir,
            connection => {
                this._exported = Gio.DBusExportedObject.wrapJSObject(SERVICE_XML, this);
                this._exported.export(connection, SERVICE_PATH);
            },
            () => {
                this._exported?.unexport();
                this._exported = null;
                this._closeAnswers();
                // Nothing waits for a program that has gone.
                this._holding = false;
                for (const [window, entry] of this._windows)
                    this._release(window, entry);
            });
        this._channel.start();

        for (const actor of global.get_window_actors())
            this._follow(actor.get_meta_window(), true);
        this._displaySignals = [
            global.display.connect('window-created', (_d, window) => this._follow(window, false)),
            global.display.connect('notify::focus-window', () => this._focusChanged()),
        ];
        // The Shell maps a window's actor as it shows the window, after its own placement, for
        // X11 windows too (whose "shown" and first frame GNOME Shell 48 does not always tell).
        this._mapSignal = global.window_manager.connect('map', (_wm, actor) => this._actorMapped(actor));
        // The answers for held windows that came while the Shell got the frame that first shows
        // them ready are taken before it is painted (see _takeAnswers).
        this._paintSignal = global.stage.connect('before-paint', () => this._takeAnswersBeforePaint());
        this._monitors = global.backend.get_monitor_manager();
        this._monitorSignal = this._monitors.connect('monitors-changed',
            () => this._emit('MonitorsChanged', '((iiii))', [this._primary()]));

        // The name last: once the program sees it, it may connect.
        this._nameOwner = Gio.bus_own_name_on_connection(this._bus, SERVICE_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    stop() {
        Gio.bus_unown_name(this._nameOwner);
        this._channel.stop();
        this._channel = null;
        this._closeAnswers();
        global.stage.disconnect(this._paintSignal);
        for (const restore of this._pendingRestores)
            restore.finish();
        for (const id of this._displaySignals)
            global.display.disconnect(id);
        global.window_manager.disconnect(this._mapSignal);
        this._monitors.disconnect(this._monitorSignal);
        for (const [window, entry] of this._windows) {
            this._release(window, entry);
            this._unfollow(window, entry);
        }
        this._windows.clear();
        this._bus = null;
    }

    // Method calls. Each one is served only for the program.

    GetWindowsAsync(_params, invocation) {
        this._serve(invocation, () => {
            const records = [];
            for (const [window, entry] of this._windows) {
                if (entry.announced)
                    records.push(recordOf(window));
            }
            return new GLib.Variant(`(a${WINDOW_TYPE})`, [records]);
        });
    }

    GetFocusAsync(_params, invocation) {
        this._serve(invocation, () => new GLib.Variant('(t)', [this._focusId()]));
    }

    // A window not shown yet would be placed by the Shell when it is, over the frame asked
    // for: it gets that frame as it is shown.
    MoveResizeFrameAsync([id, x, y, width, height], invocation) {
        this._serve(invocation, () => new GLib.Variant('(b)', [this._moveResizeFrame(id, [x, y, width, height])]));
    }

    _moveResizeFrame(id, frame) {
        const window = this._windowOf(id);
        if (window === null)
            return false;
        const entry = this._windows.get(window);
        entry.asked = frame;
        entry.asksAgain = ASKS_AGAIN_WHILE_HELD;
        if (entry.mapped || isOnScreen(window)) {
            moveResizeFrame(window, frame);
            this._checkSoon(window, entry, frame);
        }
        // Until its first frame the latest frame asked for is given again then.
        if (!entry.mapped || entry.pendingFrame !== null)
            entry.pendingFrame = frame;
        return true;
    }

    // With quick placement the program asks that a new window be kept unseen as the Shell shows
    // it, until the program has decided whether it places it (ShowHeld), for `milliseconds` at most.
    HoldNewWindowsAsync([on, milliseconds], invocation) {
        this._serve(invocation, () => {
            this._holding = on;
            this._holdMs = Math.max(1, Math.min(milliseconds, HOLD_MS_MOST));
            if (!on) {
                for (const [window, entry] of this._windows)
                    this._release(window, entry);
            }
            return null;
        });
    }

    // The program has decided on the window (and asked for its frame first, if it places it):
    // it is shown, once its frame is the one asked for.
    ShowHeldAsync([id], invocation) {
        this._serve(invocation, () => {
            this._showHeld(id);
            return null;
        });
    }

    _showHeld(id) {
        const window = this._windowOf(id);
        if (window === null)
            return;
        const entry = this._windows.get(window);
        entry.decided = true;
        this._releaseWhenPlaced(window, entry);
    }

    // The program's answers for held windows (MoveResizeFrame and ShowHeld, as records) come on
    // a socket of their own, whose other end the program keeps: unlike a call on the
    // connection, which the Shell takes only once it is done with the frame it is painting, an
    // answer there can be read just before the Shell paints the frame that shows a new window,
    // and a window the program leaves is then seen in that frame. A new socket replaces the old.
    OpenAnswerSocketAsync([index], invocation) {
        this._serve(invocation, reply => {
            let fd = -1;
            try {
                fd = invocation.get_message().get_unix_fd_list()?.get(index) ?? -1;
            } catch (e) {
                fd = -1;
            }
            if (fd < 0) {
                invocation.return_dbus_error('org.freedesktop.DBus.Error.InvalidArgs', 'No socket');
                return;
            }
            this._closeAnswers();
            // The socket owns the fd; one connection on it reads as answers come, the other just
            // before a paint (while the first one's read waits). Both are kept: a connection
            // let go closes its socket.
            const socket = Gio.Socket.new_from_fd(fd);
            const connections = [0, 1].map(() => socket.connection_factory_create_connection());
            this._answers = {
                socket, connections, cancellable: new Gio.Cancellable(),
                waiting: connections[0].get_input_stream(), now: connections[1].get_input_stream(),
            };
            this._readAnswer(this._answers);
            reply(null);
        }, true);
    }

    _closeAnswers() {
        if (this._answersLeftSource !== 0)
            GLib.source_remove(this._answersLeftSource);
        this._answersLeftSource = 0;
        this._answersLeft = [];
        const answers = this._answers;
        this._answers = null;
        if (answers === null)
            return;
        answers.cancellable.cancel();
        answers.socket.close();
    }

    // The next answer as it comes, read ahead of the Shell's other work.
    _readAnswer(answers) {
        answers.waiting.read_bytes_async(ANSWER_SIZE, GLib.PRIORITY_HIGH, answers.cancellable, (stream, result) => {
            if (this._answers !== answers)
                return;
            let record = null;
            try {
                record = stream.read_bytes_finish(result).get_data();
            } catch (e) {
                record = null;
            }
            if (!this._takeAnswer(record, false))
                return;
            // Those that came meanwhile, before the next wait.
            this._takeAnswers(false);
            if (this._answers === answers)
                this._readAnswer(answers);
        });
    }

    _takeAnswersBeforePaint() {
        if (this._answers === null)
            return;
        for (const entry of this._windows.values()) {
            if (entry.held !== null) {
                if (!entry.decided && entry.id === this._focus && !entry.waitedBeforePaint) {
                    entry.waitedBeforePaint = true;
                    try {
                        this._answers.socket.condition_timed_wait(GLib.IOCondition.IN, ANSWER_WAIT_BEFORE_PAINT_US, null);
                    } catch (e) {
                        // No answer yet: it is taken after the paint, as it comes.
                    }
                }
                this._beforePaint = true;
                try {
                    this._takeAnswers(true);
                } finally {
                    this._beforePaint = false;
                }
                return;
            }
        }
    }

    // Reads the answers waiting on the socket and carries them out in their order. Just before
    // a paint (`beforePaint`) a Wayland window is sent its new frame (it moves once its client
    // has drawn it) and a window is let go, but an X11 window, which would move at once and be
    // painted where it was, is moved after the paint, and so is what came after it.
    _takeAnswers(beforePaint) {
        const answers = this._answers;
        if (answers === null)
            return;
        if (!beforePaint)
            this._carryOutLeft();
        while (this._answers === answers) {
            let record;
            try {
                if (!answers.socket.condition_check(GLib.IOCondition.IN | GLib.IOCondition.HUP | GLib.IOCondition.ERR))
                    return;
                record = answers.now.read_bytes(ANSWER_SIZE, null).get_data();
            } catch (e) {
                record = null;
            }
            if (!this._takeAnswer(record, beforePaint))
                return;
        }
    }

    // False once the socket has ended: the program closed its end (or broke it), and its
    // answers come as calls again.
    _takeAnswer(record, beforePaint) {
        if (record === null || record.length !== ANSWER_SIZE) {
            this._closeAnswers();
            return false;
        }
        const answer = this._answerOf(record);
        if (answer === null)
            return true;
        if (beforePaint && (this._answersLeft.length > 0 || !this._movesNothingNow(answer))) {
            this._answersLeft.push(answer);
            this._afterPaint();
        } else {
            this._carryOut(answer);
        }
        return true;
    }

    // What was left for after the paint: the frame dispatch that paints runs before it.
    _afterPaint() {
        if (this._answersLeftSource !== 0)
            return;
        this._answersLeftSource = GLib.idle_add(GLib.PRIORITY_HIGH, () => {
            this._answersLeftSource = 0;
            this._carryOutLeft();
            for (const [window, entry] of this._windows) {
                if (entry.releaseAfterPaint) {
                    entry.releaseAfterPaint = false;
                    this._releaseWhenPlaced(window, entry);
                }
            }
            return GLib.SOURCE_REMOVE;
        });
    }

    _answerOf(record) {
        const view = new DataView(record.buffer, record.byteOffset, record.byteLength);
        const kind = view.getUint32(0, LITTLE_ENDIAN);
        const id = Number(view.getBigUint64(8, LITTLE_ENDIAN));
        const frame = [16, 20, 24, 28].map(at => view.getInt32(at, LITTLE_ENDIAN));
        if (kind === ANSWER_MOVE_RESIZE_FRAME)
            return {kind, id, frame};
        if (kind === ANSWER_SHOW_HELD)
            return {kind, id, frame: null};
        return null;
    }

    _movesNothingNow(answer) {
        const window = this._windowOf(answer.id);
        return window === null || answer.kind !== ANSWER_MOVE_RESIZE_FRAME ||
            window.get_client_type() === Meta.WindowClientType.WAYLAND;
    }

    _carryOut(answer) {
        if (answer.kind === ANSWER_MOVE_RESIZE_FRAME)
            this._moveResizeFrame(answer.id, answer.frame);
        else
            this._showHeld(answer.id);
    }

    _carryOutLeft() {
        const left = this._answersLeft;
        this._answersLeft = [];
        for (const answer of left)
            this._carryOut(answer);
    }

    ActivateAsync([id], invocation) {
        this._serve(invocation, () => {
            const window = this._windowOf(id);
            if (window !== null)
                window.activate(global.get_current_time());
            return new GLib.Variant('(b)', [window !== null]);
        });
    }

    // Leaves the minimised and maximised states; answers once the window reports the restored
    // size (or after a short bound), with the frame it has then.
    RestoreAsync([id], invocation) {
        this._serve(invocation, reply => {
            const window = this._windowOf(id);
            if (window === null) {
                reply(new GLib.Variant('(b(iiii))', [false, [0, 0, 0, 0]]));
                return;
            }
            if (window.minimized)
                window.unminimize();
            if (!window.maximized_horizontally && !window.maximized_vertically) {
                reply(new GLib.Variant('(b(iiii))', [true, frameOf(window)]));
                return;
            }
            const restore = {
                finish: () => {
                    if (!this._pendingRestores.delete(restore))
                        return;
                    window.disconnect(sizeSignal);
                    window.disconnect(goneSignal);
                    GLib.source_remove(timeout);
                    reply(new GLib.Variant('(b(iiii))', [true, frameOf(window)]));
                },
            };
            const sizeSignal = window.connect('size-changed', () => restore.finish());
            const goneSignal = window.connect('unmanaging', () => restore.finish());
            const timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, RESTORE_WAIT_MS, () => {
                restore.finish();
                return GLib.SOURCE_REMOVE;
            });
            this._pendingRestores.add(restore);
            // GNOME Shell 49 and later restore both directions and take no flags.
            if (window.unmaximize.length === 0)
                window.unmaximize();
            else
                window.unmaximize(Meta.MaximizeFlags.BOTH);
        }, true);
    }

    GetPointerAsync(_params, invocation) {
        this._serve(invocation, () => {
            const [x, y] = global.get_pointer();
            return new GLib.Variant('(ii)', [x, y]);
        });
    }

    GetPrimaryMonitorAsync(_params, invocation) {
        this._serve(invocation, () => new GLib.Variant('((iiii))', [this._primary()]));
    }

    // Answers `invocation` with what `handler` returns, or, with `deferred`, hands the handler a
    // function that answers later; a call that does not come over the program's own connection
    // gets an error.
    _serve(invocation, handler, deferred = false) {
        if (this._exported === null || !this._channel.isProgram(invocation.get_connection())) {
            invocation.return_dbus_error(ACCESS_DENIED, 'Only the program may use this service');
            return;
        }
        if (deferred)
            handler(value => invocation.return_value(value));
        else
            invocation.return_value(handler());
    }

    // Signals go to the program alone, and only while it is there.
    _emit(name, signature, values) {
        if (this._channel !== null)
            this._channel.emit(name, signature, values);
    }

    _primary() {
        const index = global.display.get_primary_monitor();
        if (index < 0)
            return [0, 0, 0, 0];
        const r = global.display.get_monitor_geometry(index);
        return [r.x, r.y, r.width, r.height];
    }

    _windowOf(id) {
        for (const [window, entry] of this._windows) {
            if (entry.id === id && entry.announced)
                return window;
        }
        return null;
    }

    // A window is made known to the program after its first frame, or once it has a title,
    // whichever comes first (or when it gets the focus before either); one already shown when
    // the service starts is known at once. It counts as shown from its first frame (or the
    // Shell's "shown", should that come first).
    _follow(window, shown) {
        if (window.is_override_redirect() || this._windows.has(window))
            return;
        const entry = {
            id: window.get_id(), announced: false, mapped: shown, shownAt: 0, pendingFrame: null, frame: null,
            check: 0, signals: [], actor: null, actorSignals: [],
            // A new window of the usual kind may be held as it is shown until the program has
            // decided on it; `held` holds the timeout that ends the hold.
            holdable: !shown && window.get_window_type() === Meta.WindowType.NORMAL,
            decided: false, asked: null, held: null, asksAgain: 0, releaseAfterPaint: false,
            waitedBeforePaint: false,
        };
        this._windows.set(window, entry);
        const on = (signal, handler) => entry.signals.push(window.connect(signal, handler));
        on('notify::title', () => {
            if (entry.announced)
                this._emit('TitleChanged', '(ts)', [entry.id, window.get_title() ?? '']);
            else if ((window.get_title() ?? '') !== '')
                this._announce(window, entry);
        });
        on('notify::wm-class', () => {
            if (entry.announced)
                this._emit('ClassChanged', '(ts)', [entry.id, classOf(window)]);
        });
        on('position-changed', () => {
            this._geometryChanged(window, entry);
            this._releaseWhenPlaced(window, entry);
        });
        on('size-changed', () => {
            this._geometryChanged(window, entry);
            this._releaseWhenPlaced(window, entry);
        });
        const stateChanged = () => {
            if (entry.announced)
                this._emit('StateChanged', '(tbb)', [entry.id, window.minimized, isMaximized(window)]);
        };
        on('notify::minimized', stateChanged);
        on('notify::maximized-horizontally', stateChanged);
        on('notify::maximized-vertically', stateChanged);
        on('shown', () => {
            this._mapped(window, entry, entry.actor === null);
            this._announce(window, entry);
        });
        on('unmanaged', () => {
            const wasAnnounced = entry.announced;
            this._release(window, entry, false);
            this._unfollow(window, entry);
            this._windows.delete(window);
            if (wasAnnounced)
                this._emit('WindowClosed', '(t)', [entry.id]);
        });
        const actor = window.get_compositor_private();
        if (actor !== null) {
            entry.actor = actor;
            entry.actorSignals = [
                actor.connect('first-frame', () => {
                    this._mapped(window, entry, true);
                    this._announce(window, entry);
                }),
                // The actor may be destroyed before the window is unmanaged: its connections
                // end with it, and nothing is asked of it afterwards.
                actor.connect('destroy', () => {
                    entry.actor = null;
                    entry.actorSignals = [];
                }),
            ];
        }
        if (shown || (window.get_title() ?? '') !== '')
            this._announce(window, entry);
    }

    _actorMapped(actor) {
        const window = actor.get_meta_window();
        const entry = window === null ? undefined : this._windows.get(window);
        if (entry === undefined)
            return;
        this._mapped(window, entry, entry.actor === null);
        this._announce(window, entry);
        this._hold(window, entry, actor);
    }

    // Keeps a new window unseen as the Shell shows it, while the program has not decided on it.
    // The actor's opacity set outside an easing also ends the Shell's own fade-in of it.
    _hold(window, entry, actor) {
        if (!this._holding || this._exported === null || !entry.holdable || entry.decided || entry.held !== null)
            return;
        entry.holdable = false;
        const timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, this._holdMs, () => {
            entry.held.timeout = 0;
            this._release(window, entry);
            return GLib.SOURCE_REMOVE;
        });
        entry.held = {timeout};
        actor.opacity = 0;
    }

    // A held window the program has decided on is shown once its frame is the one the program
    // asked for (a Wayland client takes a moment to draw itself at a new size). A Wayland client
    // may answer the Shell's own configuration of a new window (as it gets the focus) after the
    // program's frame was asked for, and so take the new place at its old size: it is asked for
    // the frame again at once, not after the looks of _checkSoon, which come after the bound.
    _releaseWhenPlaced(window, entry) {
        if (entry.held === null || !entry.decided)
            return;
        const frame = frameOf(window);
        if (entry.asked === null || sameFrame(entry.asked, frame)) {
            // Just before a paint, a window that has moved may not have its new place on the
            // stage yet: it is shown once the paint is done.
            if (this._beforePaint && entry.asked !== null) {
                entry.releaseAfterPaint = true;
                this._afterPaint();
                return;
            }
            this._release(window, entry);
        } else if (entry.asksAgain > 0 && frame[0] === entry.asked[0] && frame[1] === entry.asked[1] &&
                   window.get_client_type() === Meta.WindowClientType.WAYLAND) {
            --entry.asksAgain;
            moveResizeFrame(window, entry.asked);
        }
    }

    // Ends the hold; the window is shown again unless it is going (`show` false).
    _release(window, entry, show = true) {
        entry.holdable = false;
        const held = entry.held;
        if (held === null)
            return;
        entry.held = null;
        if (held.timeout !== 0)
            GLib.source_remove(held.timeout);
        const actor = window.get_compositor_private();
        if (show && actor !== null)
            actor.opacity = 255;
    }

    // The frame asked for before the window was shown is given as the Shell shows it, and again
    // at its first frame (`last`), should the Shell's own placement have come in between.
    _mapped(window, entry, last) {
        entry.mapped = true;
        if (entry.shownAt === 0)
            entry.shownAt = GLib.get_monotonic_time();
        if (entry.pendingFrame !== null) {
            moveResizeFrame(window, entry.pendingFrame);
            this._checkSoon(window, entry, entry.pendingFrame);
        }
        if (last) {
            entry.pendingFrame = null;
            this._dropActorSignal(entry);
        }
    }

    // A window just shown may still be settling its first size with the Shell and let a new
    // size pass: it is looked at once more a moment later and given the frame again if it is
    // not in it.
    _checkSoon(window, entry, frame, tries = 0) {
        if (entry.shownAt !== 0 && GLib.get_monotonic_time() - entry.shownAt > SETTLING_US)
            return;
        if (entry.check !== 0)
            GLib.source_remove(entry.check);
        entry.check = GLib.timeout_add(GLib.PRIORITY_DEFAULT, CHECKS_AGAIN_MS[tries], () => {
            entry.check = 0;
            if (!sameFrame(frame, frameOf(window))) {
                moveResizeFrame(window, frame);
                if (tries + 1 < CHECKS_AGAIN_MS.length)
                    this._checkSoon(window, entry, frame, tries + 1);
            }
            return GLib.SOURCE_REMOVE;
        });
    }

    _unfollow(window, entry) {
        if (entry.check !== 0)
            GLib.source_remove(entry.check);
        entry.check = 0;
        for (const id of entry.signals)
            window.disconnect(id);
        entry.signals = [];
        this._dropActorSignal(entry);
    }

    _dropActorSignal(entry) {
        if (entry.actor !== null) {
            for (const id of entry.actorSignals)
                entry.actor.disconnect(id);
        }
        entry.actor = null;
        entry.actorSignals = [];
    }

    _announce(window, entry) {
        if (entry.announced)
            return;
        entry.announced = true;
        const record = recordOf(window);
        entry.frame = record[5];
        this._emit('WindowCreated', `(${WINDOW_TYPE})`, [record]);
        if (window === global.display.focus_window)
            this._focusChanged();
    }

    _geometryChanged(window, entry) {
        if (!entry.announced)
            return;
        const frame = frameOf(window);
        if (sameFrame(entry.frame, frame))
            return;
        entry.frame = frame;
        this._emit('GeometryChanged', '(t(iiii))', [entry.id, frame]);
    }

    _focusId() {
        const window = global.display.focus_window;
        if (window === null)
            return 0;
        const entry = this._windows.get(window);
        if (entry === undefined)
            return 0;
        this._announce(window, entry);
        return entry.id;
    }

    _focusChanged() {
        const id = this._focusId();
        if (id === this._focus)
            return;
        this._focus = id;
        this._emit('FocusChanged', '(t)', [id]);
    }
}
