// Every child the harness starts goes through here, so that one call can stop
// them all: on success, on a failed step, and on SIGINT/SIGTERM.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

const children = new Set();

/**
 * Starts a child in its own process group (so its own children go with it)
 * and remembers it until it exits.
 */
export function startProcess(command, args, options = {}) {
  const child = spawn(command, args, { ...options, detached: true });
  children.add(child);
  child.once('exit', () => children.delete(child));
  return child;
}

/** Resolves with the exit code (or the signal's name) once the child ends. */
export function exited(child) {
  if (child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve(child.exitCode ?? child.signalCode);
  }
  return new Promise((resolve) => child.once('exit', (code, signal) => resolve(code ?? signal)));
}

function signalGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // The group is already gone.
  }
}

/** Stops one child: SIGTERM to its group, SIGKILL after a grace period. */
export async function stopProcess(child, graceMs = 3000) {
  if (child.exitCode !== null || child.signalCode !== null) {
    signalGroup(child, 'SIGKILL'); // leftovers of a group whose leader is gone
    return;
  }
  signalGroup(child, 'SIGTERM');
  const timer = setTimeout(() => signalGroup(child, 'SIGKILL'), graceMs);
  await exited(child);
  clearTimeout(timer);
  signalGroup(child, 'SIGKILL');
}

export async function stopAllProcesses() {
  await Promise.all([...children].map((child) => stopProcess(child)));
}

/**
 * Kills, by pid, any process whose command line names `marker` (the run's own
 * temporary folder). Browsers start in process groups of their own, so a flow
 * process that died hard could leave one behind; nothing else carries the
 * marker.
 */
export function killProcessesMentioning(marker) {
  let killed = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry) || Number(entry) === process.pid) continue;
    let cmdline;
    try {
      cmdline = readFileSync(`/proc/${entry}/cmdline`, 'utf8');
    } catch {
      continue;
    }
    if (!cmdline.includes(marker)) continue;
    try {
      process.kill(Number(entry), 'SIGKILL');
      killed += 1;
    } catch {
      // Ended on its own meanwhile.
    }
  }
  return killed;
}
