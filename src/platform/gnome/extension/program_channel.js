// The extension's door for its program. On the session bus it offers one call, Connect, and
// answers it for the program alone: the caller must own the program's bus name and run the
// program's own file, the one installed beside the extension (<prefix>/bin/tarvik32 for an
// extension in <prefix>/share/gnome-shell/extensions/<uuid>/), as the bus daemon's word on the
// caller's process and /proc tell. The answer is the address of a socket of its own in the
// user's runtime directory, which takes one connection, from that same process; the windows'
// data travel over that connection only, where no monitor of the session bus sees them. One
// program at a time: once it leaves the bus or gives up its name, its connection is closed.
//
// This text comes before the window service in both forms of the extension.

const PROGRAM_NAME = 'org.example.Tarvik32';
const SERVICE_NAME = 'org.example.Tarvik32.Shell';
const SERVICE_PATH = '/org/example/Tarvik32/Shell';
const SERVICE_INTERFACE = 'org.example.Tarvik32.Shell';
const HANDSHAKE_INTERFACE = 'org.example.Tarvik32.Shell.Handshake';
const ACCESS_DENIED = 'org.freedesktop.DBus.Error.AccessDenied';
const PROGRAM_FILE = 'tarvik32';
// How long a socket handed out waits for the program to connect.
const CONNECT_WAIT_MS = 5000;

const HANDSHAKE_XML = `<node>
  <interface name="${HANDSHAKE_INTERFACE}">
    <method name="Connect"><arg type="s" direction="out" name="address"/></method>
  </interface>
</node>`;

// The program file of the install prefix the extension lies in; null when it lies too near the
// root for one.
function programBeside(extensionDir) {
    let prefix = extensionDir;
    for (let up = 0; up < 4 && prefix !== null; ++up)
        prefix = prefix.get_parent();
    return prefix === null ? null : prefix.get_child('bin').get_child(PROGRAM_FILE);
}

// The file behind `path`, symbolic links followed, as device and inode; null when there is none.
function fileIdentity(path) {
    try {
        const info = Gio.File.new_for_path(path).query_info('unix::device,unix::inode',
            Gio.FileQueryInfoFlags.NONE, null);
        return `${info.get_attribute_uint32('unix::device')}:${info.get_attribute_uint64('unix::inode')}`;
    } catch (e) {
        return null;
    }
}

function busCall(bus, method, args, type) {
    return new Promise((resolve, reject) => {
        bus.call('org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus', method, args,
            new GLib.VariantType(type), Gio.DBusCallFlags.NONE, -1, null, (_bus, result) => {
                try {
                    resolve(bus.call_finish(result).deepUnpack());
                } catch (e) {
                    reject(e);
                }
            });
    });
}

class ProgramChannel {
    // `opened(connection)` when the program's own connection is there, `closed()` when it ends.
    constructor(bus, extensionDir, opened, closed) {
        this._bus = bus;
        this._programFile = extensionDir === null ? null : programBeside(extensionDir);
        this._opened = opened;
        this._closed = closed;
        this._handshake = null;
        this._programWatch = 0;
        this._owner = null;  // the owner of the program's name, as last heard
        this._accepted = null;  // {name, pid, server, dir, timeout}: the caller Connect answered
        this._peer = null;
        this._peerClosed = 0;
    }

    start() {
        this._handshake = Gio.DBusExportedObject.wrapJSObject(HANDSHAKE_XML, this);
        this._handshake.export(this._bus, SERVICE_PATH);
        this._programWatch = Gio.bus_watch_name_on_connection(this._bus, PROGRAM_NAME,
            Gio.BusNameWatcherFlags.NONE,
            (_c, _n, owner) => this._ownerIs(owner),
            () => this._ownerIs(null));
    }

    stop() {
        Gio.bus_unwatch_name(this._programWatch);
        this._programWatch = 0;
        this._drop();
        this._handshake.unexport();
        this._handshake = null;
    }

    // Whether `connection` is the program's own.
    isProgram(connection) {
        return this._peer !== null && connection === this._peer;
    }

    emit(name, signature, values) {
        if (this._peer === null)
            return;
        try {
            this._peer.emit_signal(null, SERVICE_PATH, SERVICE_INTERFACE, name, new GLib.Variant(signature, values));
        } catch (e) {
            // The program has just gone: its connection's end is handled by its 'closed'.
        }
    }

    // Whoever held the name before has nothing more: the program that gives its name up, or
    // leaves the bus, loses its connection with it.
    _ownerIs(owner) {
        this._owner = owner;
        if (this._accepted !== null && this._accepted.name !== owner)
            this._drop();
    }

    ConnectAsync(_params, invocation) {
        this._connect(invocation).catch(e => {
            invocation.return_dbus_error(ACCESS_DENIED, `${e.message}`);
        });
    }

    async _connect(invocation) {
        const sender = invocation.get_sender();
        if (sender === null)
            throw new Error('No caller');
        if (this._accepted !== null && this._accepted.name !== sender)
            throw new Error('The extension serves another connection of the program');
        // The bus daemon has the last word on the name's owner, the watch may lag behind.
        const [owner] = await busCall(this._bus, 'GetNameOwner', new GLib.Variant('(s)', [PROGRAM_NAME]), '(s)');
        if (owner !== sender)
            throw new Error(`Only the owner of ${PROGRAM_NAME} may connect`);
        const [credentials] = await busCall(this._bus, 'GetConnectionCredentials',
            new GLib.Variant('(s)', [sender]), '(a{sv})');
        const pid = credentials.ProcessID?.deepUnpack?.() ?? credentials.ProcessID;
        if (this._programFile === null)
            throw new Error('The extension lies in no install prefix and serves no program');
        const expected = this._programFile.get_path();
        const program = fileIdentity(expected);
        if (typeof pid !== 'number' || pid <= 0 || program === null || fileIdentity(`/proc/${pid}/exe`) !== program)
            throw new Error(`Only the program ${expected} may connect`);
        if (this._handshake === null || this._owner !== sender ||
            (this._accepted !== null && this._accepted.name !== sender))
            throw new Error('The program has gone meanwhile');
        // The same program asking again starts afresh.
        this._drop();
        invocation.return_value(new GLib.Variant('(s)', [this._listen(sender, pid)]));
    }

    // A socket for `pid` alone, in a directory of its own that only the user may enter. The
    // names are short: a socket's whole path must fit in 107 bytes.
    _listen(name, pid) {
        let dir = null;
        for (let attempt = 0; dir === null; ++attempt) {
            const candidate = Gio.File.new_for_path(GLib.build_filenamev([GLib.get_user_runtime_dir(),
                `tarvik32-${GLib.uuid_string_random().slice(0, 8)}`]));
            try {
                candidate.make_directory(null);
                dir = candidate;
            } catch (e) {
                if (attempt >= 3)
                    throw e;
            }
        }
        dir.set_attribute_uint32('unix::mode', 0o700, Gio.FileQueryInfoFlags.NOFOLLOW_SYMLINKS, null);
        const socket = dir.get_child('s');
        const server = Gio.DBusServer.new_sync(`unix:path=${socket.get_path()}`,
            Gio.DBusServerFlags.AUTHENTICATION_REQUIRE_SAME_USER, Gio.dbus_generate_guid(), null, null);
        const accepted = {name, pid, server, dir, socket, timeout: 0};
        server.connect('new-connection', (_s, connection) => {
            const credentials = connection.get_peer_credentials();
            if (this._accepted !== accepted || credentials === null || credentials.get_unix_pid() !== pid) {
                // Anyone else who found the socket (its address crossed the bus) is turned away.
                connection.close(null, null);
                return true;
            }
            this._unlisten(accepted);
            this._peer = connection;
            this._peerClosed = connection.connect('closed', () => this._drop());
            this._opened(connection);
            return true;
        });
        server.start();
        accepted.timeout = GLib.timeout_add(GLib.PRIORITY_DEFAULT, CONNECT_WAIT_MS, () => {
            accepted.timeout = 0;
            if (this._accepted === accepted && this._peer === null)
                this._drop();
            return GLib.SOURCE_REMOVE;
        });
        this._accepted = accepted;
        return server.get_client_address();
    }

    // The socket goes once it has served (or waited in vain).
    _unlisten(accepted) {
        if (accepted.server === null)
            return;
        accepted.server.stop();
        accepted.server = null;
        if (accepted.timeout !== 0)
            GLib.source_remove(accepted.timeout);
        accepted.timeout = 0;
        for (const file of [accepted.socket, accepted.dir]) {
            try {
                file.delete(null);
            } catch (e) {
                // Gone already.
            }
        }
    }

    _drop() {
        const accepted = this._accepted;
        const peer = this._peer;
        this._accepted = null;
        this._peer = null;
        if (accepted !== null)
            this._unlisten(accepted);
        if (peer !== null) {
            peer.disconnect(this._peerClosed);
            this._peerClosed = 0;
            if (!peer.is_closed())
                peer.close(null, null);
            this._closed();
        }
    }
}
