// Debian's nginx in front of one service instance, with the repository's
// site file and a self-signed certificate made for the run: the deployment
// service/README.md describes, on loopback.
import { mkdir, readFile, writeFile } from 'node:fs/promises';
import { execFile } from 'node:child_process';
import { connect } from 'node:net';
import path from 'node:path';
import { promisify } from 'node:util';
import { fileURLToPath } from 'node:url';
import { startProcess, exited, stopProcess } from './processes.mjs';

const execFileAsync = promisify(execFile);
const here = path.dirname(fileURLToPath(import.meta.url));
export const SITE_FILE = path.resolve(here, '../../../service/deploy/nginx-brimhale.conf');
export const NGINX = '/usr/sbin/nginx';

/** The site file's TLS server, moved to `port` on loopback, proxying to `servicePort`. */
function siteFor(text, { port, servicePort, cert, key }) {
  const replace = (from, to) => {
    if (!text.includes(from)) throw new Error(`${SITE_FILE} no longer holds "${from}"`);
    text = text.replace(from, to);
  };
  // The plain-http server only redirects; the run needs just the TLS one.
  text = text.replace(/server \{\n {4}listen 80;[\s\S]*?\n\}\n/, '');
  replace('server 127.0.0.1:4000;', `server 127.0.0.1:${servicePort};`);
  replace('listen 443 ssl http2;', `listen 127.0.0.1:${port} ssl http2;`);
  replace('listen [::]:443 ssl http2;', '');
  replace('/etc/ssl/brimhale/fullchain.pem', cert);
  replace('/etc/ssl/brimhale/privkey.pem', key);
  return text;
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

/** Starts nginx in `dir` on `port` for the service on `servicePort`; resolves with its https origin. */
export async function startProxy({ dir, servicePort, port }) {
  await mkdir(dir, { recursive: true });
  const cert = path.join(dir, 'cert.pem');
  const key = path.join(dir, 'key.pem');
  await execFileAsync('openssl', [
    'req',
    '-x509',
    '-newkey',
    'rsa:2048',
    '-nodes',
    '-days',
    '1',
    '-subj',
    '/CN=127.0.0.1',
    '-addext',
    'subjectAltName=IP:127.0.0.1',
    '-keyout',
    key,
    '-out',
    cert,
  ]);
  const site = siteFor(await readFile(SITE_FILE, 'utf8'), { port, servicePort, cert, key });
  const temp = (name) => `${name}_temp_path ${path.join(dir, name)};`;
  const conf = path.join(dir, 'nginx.conf');
  await writeFile(
    conf,
    [
      'worker_processes 1;',
      `pid ${path.join(dir, 'nginx.pid')};`,
      `error_log ${path.join(dir, 'error.log')} warn;`,
      'events { worker_connections 512; }',
      'http {',
      `  access_log ${path.join(dir, 'access.log')};`,
      `  ${temp('client_body')} ${temp('proxy')} ${temp('fastcgi')} ${temp('uwsgi')} ${temp('scgi')}`,
      site,
      '}',
    ].join('\n'),
  );
  const child = startProcess(NGINX, ['-p', dir, '-c', conf, '-e', path.join(dir, 'error.log'), '-g', 'daemon off;'], {
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  let ended = false;
  exited(child).then(() => {
    ended = true;
  });
  for (let i = 0; i < 100 && !ended; ++i) {
    if (await portOpen(port)) {
      return { origin: `https://127.0.0.1:${port}`, stop: () => stopProcess(child) };
    }
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await stopProcess(child);
  throw new Error(`nginx did not listen on ${port}; see ${path.join(dir, 'error.log')}`);
}
