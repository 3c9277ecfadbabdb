// Runs inside GNOME Shell for the benchmark: writes a line for each window when the Shell
// creates it, shows it, changes its frame or title and lets it go, with the monotonic time in
// microseconds, to probe.log in the session's home. A window is given the focus as it is shown,
// as the Shell does for a window a user just opened (a session without input devices gives it
// to nobody). A window whose actor is made fully transparent after it was mapped is "unseen"
// until the actor's opacity is above 0 again ("seen"); the Shell's own fade-in starts at 0 too.
class Probe {
    enable() {
        const path = GLib.build_filenamev([GLib.get_home_dir(), 'probe.log']);
        this._out = Gio.File.new_for_path(path).append_to(Gio.FileCreateFlags.NONE, null);
        this._encoder = new TextEncoder();
        this._followed = new Map();
        this._actors = new Map();
        this._created = global.display.connect('window-created', (_d, w) => this._follow(w));
        // The Shell maps a window's actor as it shows the window, X11 windows included.
        this._mapped = global.window_manager.connect('map', (_wm, actor) => this._shown(actor.get_meta_window()));
    }

    disable() {
        global.display.disconnect(this._created);
        global.window_manager.disconnect(this._mapped);
        for (const [w, ids] of this._followed) {
            for (const id of ids)
                w.disconnect(id);
        }
        this._followed.clear();
        for (const [actor, id] of this._actors.values())
            actor.disconnect(id);
        this._actors.clear();
        this._out.close(null);
        this._out = null;
    }

    _line(kind, w) {
        const r = w.get_frame_rect();
        const text = ['tarvik-bench', kind, GLib.get_monotonic_time(), w.get_id(), w.get_title() ?? '',
            `${r.x} ${r.y} ${r.width} ${r.height}`].join('\t');
        this._out.write_all(this._encoder.encode(`${text}\n`), null);
    }

    _shown(w) {
        if (w === null || !this._followed.has(w))
            return;
        this._line('shown', w);
        const actor = w.get_compositor_private();
        if (actor !== null) {
            if (actor.opacity === 0)
                this._line('unseen', w);
            let seen = actor.opacity > 0;
            const id = actor.connect('notify::opacity', () => {
                if (seen === actor.opacity > 0)
                    return;
                seen = actor.opacity > 0;
                this._line(seen ? 'seen' : 'unseen', w);
            });
            this._actors.set(w, [actor, id]);
        }
        if (w.get_window_type() === 0 && !w.minimized && !w.has_focus())
            w.activate(global.get_current_time());
    }

    _follow(w) {
        if (w.is_override_redirect())
            return;
        this._line('added-unshown', w);
        const ids = [
            w.connect('position-changed', () => this._line('frame', w)),
            w.connect('size-changed', () => this._line('frame', w)),
            w.connect('notify::title', () => this._line('caption', w)),
            w.connect('unmanaged', () => {
                this._line('removed', w);
                const [actor, actorId] = this._actors.get(w) ?? [null, 0];
                if (actor !== null && w.get_compositor_private() === actor)
                    actor.disconnect(actorId);
                this._actors.delete(w);
                for (const id of this._followed.get(w) ?? [])
                    w.disconnect(id);
                this._followed.delete(w);
            }),
        ];
        this._followed.set(w, ids);
    }
}
