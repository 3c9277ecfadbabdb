// Loads the extension module beside it as GNOME Shell 45 and later would, and checks what the
// Shell relies on: a default export that is an Extension with enable() and disable(), and
// metadata that names the versions of that form.
import GLib from 'gi://GLib';
import System from 'system';
import {Extension} from './shell_extension.js';

const fail = message => {
    printerr(`extension module: ${message}`);
    System.exit(1);
};

const module = await import('./extension.js');
const Entry = module.default;
if (typeof Entry !== 'function' || !(Entry.prototype instanceof Extension))
    fail('the default export is not a subclass of Extension');
for (const method of ['enable', 'disable']) {
    if (typeof Entry.prototype[method] !== 'function')
        fail(`no ${method}()`);
}
const [, bytes] = GLib.file_get_contents('metadata.json');
const metadata = JSON.parse(new TextDecoder().decode(bytes));
const versions = metadata['shell-version'];
if (!Array.isArray(versions) || versions.length === 0 || versions.some(v => Number(v) < 45))
    fail(`shell-version ${JSON.stringify(versions)} is not 45 and later`);
const entry = new Entry(metadata);
if (entry.metadata.uuid !== metadata.uuid)
    fail('the entry point does not keep its metadata');
print(`extension module ${metadata.uuid} loads: versions ${versions.join(', ')}`);
