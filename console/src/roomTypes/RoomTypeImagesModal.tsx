import { useRef } from 'react';
import {
  ActionIcon,
  Badge,
  Button,
  Card,
  Center,
  FileButton,
  Group,
  Image,
  Loader,
  Modal,
  SimpleGrid,
  Stack,
  Text,
} from '@mantine/core';
import { Star, Trash2, Upload } from 'lucide-react';
import { notifyFailure, notifySuccess } from '../shared/notify';
import { useDeleteRoomTypeImage, useRoomType, useSetRoomTypeCover, useUploadRoomTypeImage } from './hooks';
import { THUMB_PLACEHOLDER } from './images';

export interface RoomTypeImagesModalProps {
  /** Open exactly while set. */
  roomTypeId: string | null;
  onClose: () => void;
}

export function RoomTypeImagesModal({ roomTypeId, onClose }: RoomTypeImagesModalProps) {
  const roomType = useRoomType(roomTypeId);
  const upload = useUploadRoomTypeImage();
  const setCover = useSetRoomTypeCover();
  const deleteImage = useDeleteRoomTypeImage();
  const resetPicker = useRef<() => void>(null);

  const pick = (file: File | null) => {
    if (!file || !roomTypeId) return;
    upload.mutate(
      { roomTypeId, file },
      { onSuccess: () => notifySuccess('Image uploaded.'), onError: (error) => notifyFailure(error) },
    );
    // Emptied at once, so the same file can be picked again.
    resetPicker.current?.();
  };

  const type = roomType.data;
  const images = type?.images ?? [];

  return (
    <Modal opened={roomTypeId !== null} onClose={onClose} title={type ? `Images - ${type.name}` : 'Images'} size="lg">
      {!type || roomType.isError ? (
        <Center py="xl">
          <Loader />
        </Center>
      ) : (
        <Stack>
          {images.length === 0 ? (
            <Text size="sm" c="dimmed" ta="center">
              No images yet - upload one below.
            </Text>
          ) : (
            <SimpleGrid cols={3}>
              {images.map((image) => (
                <Card
                  key={image.id}
                  withBorder
                  padding="xs"
                  radius="md"
                  component="figure"
                  aria-label={image.url}
                  m={0}
                >
                  <Card.Section>
                    <Image
                      src={image.url}
                      fallbackSrc={THUMB_PLACEHOLDER}
                      h={100}
                      fit="cover"
                      alt={`${type.name} image`}
                    />
                  </Card.Section>
                  <Group justify="space-between" mt="xs">
                    {image.isCover ? (
                      <Badge color="accent">Cover</Badge>
                    ) : (
                      <ActionIcon
                        variant="subtle"
                        color="accent"
                        title="Set as cover"
                        aria-label="Set as cover"
                        loading={setCover.isPending}
                        onClick={() => setCover.mutate({ roomTypeId: type.id, imageId: image.id })}
                      >
                        <Star size={16} />
                      </ActionIcon>
                    )}
                    <ActionIcon
                      variant="subtle"
                      color="red"
                      title="Delete"
                      aria-label="Delete"
                      loading={deleteImage.isPending}
                      onClick={() => deleteImage.mutate({ roomTypeId: type.id, imageId: image.id })}
                    >
                      <Trash2 size={16} />
                    </ActionIcon>
                  </Group>
                </Card>
              ))}
            </SimpleGrid>
          )}
          <Group>
            <FileButton resetRef={resetPicker} onChange={pick} accept="image/jpeg,image/png,image/webp">
              {(props) => (
                <Button
                  {...props}
                  variant="light"
                  color="primary"
                  leftSection={<Upload size={16} />}
                  loading={upload.isPending}
                >
                  Upload Image
                </Button>
              )}
            </FileButton>
          </Group>
        </Stack>
      )}
    </Modal>
  );
}
