import { notifications } from '@mantine/notifications';
import { checkForUpdate, type DownloadEvent } from './update';

const checkId = 'update-check';

function failureText(error: unknown): string {
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  return String(error);
}

function onDownloadEvent(event: DownloadEvent) {
  switch (event.event) {
    case 'Started': {
      const length = event.data?.contentLength;
      notifications.show({
        title: 'Downloading update',
        message: `Downloading ${length ?? 'update'} bytes...`,
        autoClose: false,
      });
      break;
    }
    case 'Progress':
      console.log(`Downloaded ${event.data.chunkLength} bytes`);
      break;
    case 'Finished':
      notifications.show({ title: 'Update downloaded', message: 'Installing update...', autoClose: false });
      break;
  }
}

/**
 * At every start: ask the shell for a newer release and, when there is one,
 * have it downloaded, verified and installed, reporting each step. Never
 * rejects; a successful install ends the process, and the page with it.
 */
export async function runStartupUpdate(): Promise<void> {
  window.alert('Updater started');
  try {
    notifications.show({
      id: checkId,
      title: 'Checking for updates',
      message: 'Checking for a new version of Brimhale OS...',
      autoClose: false,
    });
    const update = await checkForUpdate();
    if (!update) {
      notifications.update({
        id: checkId,
        title: 'Brimhale OS is up to date',
        message: 'You are running the latest version.',
        autoClose: 3000,
      });
      return;
    }
    notifications.show({
      title: 'Update available',
      message: `Version ${update.version} is available. Downloading...`,
      autoClose: false,
    });
    await update.downloadAndInstall(onDownloadEvent);
  } catch (error) {
    console.error('Update check failed:', error);
    notifications.show({ title: 'Update check failed', message: failureText(error), color: 'red', autoClose: false });
  }
}
